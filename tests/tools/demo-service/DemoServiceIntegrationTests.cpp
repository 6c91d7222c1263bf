// The demo service as the widgets, the app and a curious user meet it: its routes behind Basic
// auth, the state folder it keeps between runs, and the program with its command line and log.
#include "tests/support/ChildProgram.h"
#include "tests/support/TestFiles.h"
#include "tests/support/servers/RunningDemoService.h"
#include "tools/demo-service/StateDirectory.h"

#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

namespace trelvo::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
constexpr auto program = TRELVO_DEMO_SERVICE_PATH;
constexpr auto goodAuthorization = "Basic ZGVtbzpxdWlsbGZlbg=="; // demo:quillfen
constexpr auto npos = std::string::npos;

httplib::Result get(int port, const std::string& caFile, const std::string& path,
                    std::optional<std::string> authorization = goodAuthorization) {
    httplib::SSLClient client("127.0.0.1", port);
    client.set_ca_cert_path(caFile.c_str());
    client.enable_server_certificate_verification(true);
    client.set_url_encode(false); // the path's bytes as they are, as a hostile client sends them
    return client.Get(path.c_str(), authorization
                                        ? httplib::Headers{{"Authorization", *authorization}}
                                        : httplib::Headers{});
}

const auto permissions = [](const fs::path& p) { return unsigned(fs::status(p).permissions()); };

TEST(DemoService, AnswersTheDemoCredentialsOnlyAndChallengesEveryOtherRequest) {
    RunningDemoService service;
    const struct {
        const char* name;
        std::optional<std::string> authorization;
        int status;
    } cases[] = {
        {"right", goodAuthorization, 200},
        {"scheme in lower case", "basic ZGVtbzpxdWlsbGZlbg==", 200},
        {"none", std::nullopt, 401},
        {"wrong password", "Basic ZGVtbzpxdWlsbGZlbA==", 401},  // demo:quillfel
        {"password's start", "Basic ZGVtbzpxdWlsbA==", 401},    // demo:quill
        {"password longer", "Basic ZGVtbzpxdWlsbGZlbjE=", 401}, // demo:quillfen1
        {"wrong user", "Basic ZGVtMDpxdWlsbGZlbg==", 401},      // dem0:quillfen
        {"not base64", "Basic ZGVtbzpxdWlsbGZlbg=!", 401},
        {"padding only", "Basic ====", 401},
        {"other scheme", "Bearer ZGVtbzpxdWlsbGZlbg==", 401},
        {"scheme only", "Basic", 401},
    };
    for (const auto& c : cases) {
        for (const char* path : {"/api/v1/stat", "/api/v1/appLatestVersion", "/"}) {
            SCOPED_TRACE(std::string(c.name) + " " + path);
            const auto result = get(service.port(), service.caFile(), path, c.authorization);
            ASSERT_TRUE(result) << httplib::to_string(result.error());
            EXPECT_EQ(result->status, c.status);
            if (c.status == 401) {
                EXPECT_EQ(result->get_header_value("WWW-Authenticate"), "Basic realm=\"Trelvo\"");
                EXPECT_EQ(result->get_header_value("Content-Type"), "text/html; charset=utf-8");
                EXPECT_NE(result->body.find("<h1>401 Unauthorized</h1>"), npos);
                EXPECT_EQ(result->body.find("1500"), npos) << "figures without credentials";
            }
        }
    }
}

TEST(DemoService, ServesTheFiguresReadAfreshTheVersionItIsGivenAndItsPage) {
    RunningDemoService service;
    auto answer = [&](const std::string& path,
                      std::optional<std::string> authorization = goodAuthorization) {
        const auto r = get(service.port(), service.caFile(), path, authorization);
        return r ? std::to_string(r->status) + " " + r->get_header_value("Content-Type") + " " +
                       r->body
                 : httplib::to_string(r.error());
    };
    EXPECT_EQ(answer("/api/v1/stat"), "200 application/json {\"year_result\": 1500, \"year_plan\": "
                                      "3000, \"month_result\": 100, \"month_plan\": 250}\n");
    const std::string edited = R"({"year_result": 7, "year_plan": 8, "month_result": 9})";
    service.setStatJSON(edited);
    EXPECT_EQ(answer("/api/v1/stat"), "200 application/json " + edited) << "edited while serving";
    service.removeStatFile();
    EXPECT_EQ(answer("/api/v1/stat"), "500 application/json {\"error\":\"the stat file cannot be "
                                      "read\"}\n");
    EXPECT_EQ(answer("/api/v1/appLatestVersion"), "200 application/json {\"version\":\"1.0.1\"}\n");
    service.setLatestVersion("2.3 \"beta\"");
    EXPECT_EQ(answer("/api/v1/appLatestVersion"),
              "200 application/json {\"version\":\"2.3 \\\"beta\\\"\"}\n");
    EXPECT_NE(answer("/").find("<title>Trelvo Demo Service</title>"), npos);

    // A canned answer stands in for a path whatever the credentials, until it is cleared.
    service.respond("/api/v1/appLatestVersion", 200, R"({"version": 101})");
    EXPECT_EQ(answer("/api/v1/appLatestVersion", std::nullopt),
              R"(200 application/json {"version": 101})");
    service.clearResponse("/api/v1/appLatestVersion");
    EXPECT_EQ(answer("/api/v1/appLatestVersion", std::nullopt).substr(0, 4), "401 ");
}

// A server certificate of the folder's CA that has expired, or a valid one of another CA.
void replaceServer(const demo::StateFiles& files, bool expired) {
    const demo::Identity own{demo::certificateFromPEM(readFile(files.caCertificate)).value(),
                             demo::keyFromPEM(readFile(files.caKey)).value()};
    const auto other = demo::makeCertificateAuthority("Other", demo::Validity::days(1));
    auto leaf =
        demo::issueCertificate(expired ? own : *other, "localhost", {"DNS:localhost"},
                               expired ? demo::Validity::expired() : demo::Validity::days(1));
    writeFile(files.serverCertificate, demo::toPEM(*leaf->certificate));
    writeFile(files.serverKey, demo::toPEM(*leaf->key));
}

TEST(DemoServiceState, KeepsWhatIsSoundAndRemakesTheRestPrivately) {
    const struct {
        const char* name;
        std::function<void(const demo::StateFiles&)> damage;
        bool keepsCA, keepsServer;
    } cases[] = {
        {"untouched", [](auto&) {}, true, true},
        {"corrupt CA", [](auto& f) { writeFile(f.caCertificate, "x"); }, false, false},
        {"no CA key", [](auto& f) { fs::remove(f.caKey); }, false, false},
        {"corrupt server key", [](auto& f) { writeFile(f.serverKey, "x"); }, true, false},
        {"expired server", [](auto& f) { replaceServer(f, true); }, true, false},
        {"server of another CA", [](auto& f) { replaceServer(f, false); }, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryDirectory directory;
        const auto files = demo::StateFiles::in(directory.path() / "state");
        ASSERT_TRUE(demo::prepareStateDirectory(files.directory));
        const auto ca = readFile(files.caCertificate), server = readFile(files.serverCertificate);
        c.damage(files);
        ASSERT_TRUE(demo::prepareStateDirectory(files.directory));

        EXPECT_EQ(readFile(files.caCertificate) == ca, c.keepsCA);
        EXPECT_EQ(readFile(files.serverCertificate) == server, c.keepsServer);
        const auto caCertificate = demo::certificateFromPEM(readFile(files.caCertificate));
        const auto serverCertificate = demo::certificateFromPEM(readFile(files.serverCertificate));
        ASSERT_TRUE(caCertificate && serverCertificate);
        EXPECT_TRUE(demo::isSignedBy(**serverCertificate, **caCertificate));
        EXPECT_TRUE(demo::isCurrentlyValid(**serverCertificate));
        EXPECT_EQ(permissions(files.directory), 0700u);
        EXPECT_EQ(permissions(files.caKey), 0600u);
        EXPECT_EQ(permissions(files.serverKey), 0600u);
    }
}

// Twice in the same folder (first the default one), each time with hostile clients: plain HTTP on
// its port, a path that is not UTF-8, and a second service on its port.
TEST(DemoServiceProgram, KeepsItsCertificatesSurvivesHostileClientsAndLogsEachRequest) {
    TemporaryDirectory home;
    const auto state = home.path() / "trelvo-demo-service", log = home.path() / "requests.log";
    std::string ca, server;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        std::vector<std::string> arguments{program, "--port",      "0",  "--log",
                                           log,     "--state-dir", state};
        arguments.resize(run == 0 ? 5 : 7);
        ChildProgram service(arguments, home.path(), {"XDG_STATE_HOME=" + home.path().string()});
        const auto port = service.waitForLine("Serving on https://127.0.0.1:", 20s);
        ASSERT_TRUE(port) << service.errors();
        EXPECT_EQ(service.waitForLine("CA certificate: ", 1s), (state / "ca.pem").string());

        EXPECT_FALSE(httplib::Client("127.0.0.1", std::stoi(*port)).Get("/"));
        EXPECT_EQ(get(std::stoi(*port), state / "ca.pem", "/\xff\xfe?q=\xc3", {})->status, 401);
        EXPECT_EQ(get(std::stoi(*port), state / "ca.pem", "/api/v1/stat")->status, 200);
        const auto second = runToEnd({program, "--port", *port, "--state-dir", state}, home.path());
        expectClean(second, ExitStatus::withCode(2));
        const auto taken = "port " + *port + " on 127.0.0.1 is already in use";
        EXPECT_EQ(second.errors, "trelvo-demo-service: " + taken +
                                     " (is another demo service running? try --port 0)\n");
        service.signal(SIGTERM);
        expectClean({service.waitForExit(10s), service.output(), service.errors()});
        if (run == 0) {
            ca = readFile(state / "ca.pem"), server = readFile(state / "server.pem");
        }
    }
    EXPECT_EQ(readFile(state / "ca.pem"), ca) << "a CA the user trusts must stay";
    EXPECT_EQ(readFile(state / "server.pem"), server);

    // One JSON line a request, credentials and all, so the log is the user's alone.
    EXPECT_EQ(permissions(log), 0600u);
    std::istringstream lines(readFile(log));
    std::vector<std::string> logged;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_EQ(line.find("REMOTE_"), npos) << "the server's own notes are no header";
        const auto entry = nlohmann::json::parse(line);
        logged.push_back(entry["method"].get<std::string>() + " " +
                         entry["path"].get<std::string>() +
                         (entry["headers"].dump().find(goodAuthorization) != npos ? " +" : ""));
    }
    const std::string odd = "GET /\uFFFD\uFFFD?q=\uFFFD", stat = "GET /api/v1/stat +";
    EXPECT_EQ(logged, (std::vector{odd, stat, odd, stat}));
}

TEST(DemoServiceProgram, RefusesACommandLineItCannotFollowInOneLine) {
    TemporaryDirectory folder;
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--port", "70000"}, "--port needs a number from 0 to 65535, not 70000"},
        {{"--port", "eighty"}, "--port needs a number from 0 to 65535, not eighty"},
        {{"--port=-1"}, "--port needs a number from 0 to 65535, not -1"},
        {{"--frobnicate"}, "unknown option --frobnicate (see --help)"},
        {{"--stat"}, "option --stat needs a value"},
        {{"--port", "0", "--state-dir", folder.path() / "s", "--log", "/nonexistent/requests.log"},
         "cannot open the request log /nonexistent/requests.log: No such file or directory"},
        {{"--port", "0", "--state-dir", "/dev/null/state"},
         "cannot create the state directory /dev/null/state: Not a directory"},
    };
    for (auto [arguments, error] : cases) {
        SCOPED_TRACE(error);
        arguments.insert(arguments.begin(), program);
        const auto run = runToEnd(arguments, folder.path());
        expectClean(run, ExitStatus::withCode(2));
        EXPECT_EQ(run.output + run.errors, "trelvo-demo-service: " + error + "\n");
    }
}

} // namespace
} // namespace trelvo::test
