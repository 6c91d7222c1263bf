#include "tests/support/servers/DemoServiceFixture.h"
#include "tests/support/servers/RunningDemoService.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/tools/demo-service/ChildProcess.h"
#include "tools/demo-service/StateDirectory.h"

#include <csignal>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace trelvo::test {
namespace {

using nlohmann::json;

constexpr const char* goodAuthorization = "Basic ZGVtbzpxdWlsbGZlbg=="; // demo:quillfen

std::unique_ptr<httplib::SSLClient> clientFor(int port, const std::string& caFile) {
    auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", port);
    client->set_ca_cert_path(caFile.c_str());
    client->enable_server_certificate_verification(true);
    return client;
}

httplib::Result get(const RunningDemoService& service, const std::string& path,
                    std::optional<std::string> authorization = goodAuthorization) {
    auto client = clientFor(service.port(), service.caFile());
    httplib::Headers headers;
    if (authorization) {
        headers.emplace("Authorization", *authorization);
    }
    return client->Get(path.c_str(), headers);
}

struct Credentials {
    const char* name;
    std::optional<std::string> authorization;
};

void PrintTo(const Credentials& credentials, std::ostream* out) {
    *out << credentials.name;
}

class UnauthorizedTest : public testing::TestWithParam<Credentials> {};

TEST_P(UnauthorizedTest, AnswersBasicChallengeWithHTMLPage) {
    RunningDemoService service;
    for (const char* path : {"/api/v1/stat", "/api/v1/appLatestVersion", "/"}) {
        auto result = get(service, path, GetParam().authorization);
        ASSERT_TRUE(result) << path << ": " << httplib::to_string(result.error());
        EXPECT_EQ(result->status, 401) << path;
        EXPECT_EQ(result->get_header_value("WWW-Authenticate"), "Basic realm=\"Trelvo\"") << path;
        EXPECT_NE(result->body.find("<html>"), std::string::npos) << path;
        EXPECT_EQ(result->body.find("1500"), std::string::npos) << path;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Credentials, UnauthorizedTest,
    testing::Values(Credentials{"Missing", std::nullopt},
                    Credentials{"WrongPassword", "Basic ZGVtbzpxdWlsbGZlbA=="},  // demo:quillfel
                    Credentials{"PasswordPrefix", "Basic ZGVtbzpxdWlsbA=="},     // demo:quill
                    Credentials{"PasswordLonger", "Basic ZGVtbzpxdWlsbGZlbjE="}, // demo:quillfen1
                    Credentials{"WrongUser", "Basic ZGVtMDpxdWlsbGZlbg=="},      // dem0:quillfen
                    Credentials{"NotBase64", "Basic ZGVtbzpxdWlsbGZlbg=!"},
                    Credentials{"OtherScheme", "Bearer ZGVtbzpxdWlsbGZlbg=="},
                    Credentials{"SchemeOnly", "Basic"}),
    [](const auto& info) { return info.param.name; });

TEST(DemoServiceTest, AcceptsSchemeInAnyCase) {
    RunningDemoService service;
    auto result = get(service, "/api/v1/stat", "basic ZGVtbzpxdWlsbGZlbg==");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
}

TEST(DemoServiceTest, ServesDefaultStatAsSnakeCaseJSON) {
    RunningDemoService service;
    auto result = get(service, "/api/v1/stat");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->get_header_value("Content-Type"), "application/json");
    // Clients must not reuse a connection the test service is about to close.
    EXPECT_EQ(result->get_header_value("Connection"), "close");
    EXPECT_EQ(json::parse(result->body), json({{"year_result", 1500},
                                               {"year_plan", 3000},
                                               {"month_result", 100},
                                               {"month_plan", 250}}));
}

TEST(DemoServiceTest, RereadsStatFileOnEveryRequest) {
    RunningDemoService service;
    ASSERT_TRUE(get(service, "/api/v1/stat"));
    const std::string edited =
        R"({"year_result": 7, "year_plan": 8, "month_result": 9, "month_plan": 10})";
    service.setStatJSON(edited);
    auto result = get(service, "/api/v1/stat");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->body, edited);
}

TEST(DemoServiceTest, MissingStatFileIsServerErrorWithJSONBody) {
    RunningDemoService service;
    service.removeStatFile();
    auto result = get(service, "/api/v1/stat");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 500);
    EXPECT_TRUE(json::parse(result->body).contains("error"));
}

TEST(DemoServiceTest, ServesLatestVersionAndItsChanges) {
    RunningDemoService service;
    auto first = get(service, "/api/v1/appLatestVersion");
    ASSERT_TRUE(first);
    EXPECT_EQ(json::parse(first->body), json({{"version", "1.0.1"}}));
    service.setLatestVersion("2.3");
    auto second = get(service, "/api/v1/appLatestVersion");
    ASSERT_TRUE(second);
    EXPECT_EQ(json::parse(second->body), json({{"version", "2.3"}}));
}

TEST(DemoServiceTest, ServesPageNamingTheService) {
    RunningDemoService service;
    auto result = get(service, "/");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_NE(result->body.find("Trelvo Demo Service"), std::string::npos);
}

TEST(DemoServiceTest, CannedResponseReplacesRouteWhateverTheCredentials) {
    RunningDemoService service;
    service.respond("/api/v1/appLatestVersion", 200, R"({"version": 101})");
    auto result = get(service, "/api/v1/appLatestVersion", std::nullopt);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(json::parse(result->body)["version"], 101);
    service.clearResponse("/api/v1/appLatestVersion");
    EXPECT_EQ(get(service, "/api/v1/appLatestVersion", std::nullopt)->status, 401);
}

TEST(DemoServiceTest, RecordsRequestsWithTheirOwnHeadersOnly) {
    RunningDemoService service;
    ASSERT_TRUE(get(service, "/api/v1/stat?x=1"));
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/api/v1/stat?x=1");
    EXPECT_EQ(requests[0].header("authorization"), goodAuthorization);
    EXPECT_TRUE(requests[0].header("Host"));
    EXPECT_FALSE(requests[0].header("REMOTE_ADDR"));
    EXPECT_FALSE(requests[0].header("LOCAL_PORT"));
}

class FixtureTest : public DemoServiceFixture {};

TEST_F(FixtureTest, NamesItsServiceInTheEnvironment) {
    EXPECT_EQ(std::getenv("TRELVO_SERVICE_URL"), service().baseURL());
    EXPECT_EQ(std::getenv("SSL_CERT_FILE"), service().caFile());
    auto client = clientFor(service().port(), std::getenv("SSL_CERT_FILE"));
    auto result = client->Get("/api/v1/stat");
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    EXPECT_EQ(result->status, 401);
}

// State directory: what survives a restart and what is made again.

struct StateDamage {
    const char* name;
    void (*damage)(const demo::StateFiles&);
    bool keepsCA;
    bool keepsServer;
};

std::string fileText(const std::filesystem::path& path) {
    return *demo::readFile(path);
}

void overwrite(const std::filesystem::path& path, std::string_view text) {
    ASSERT_TRUE(demo::writeFile(path, text, demo::FileMode::shared));
}

void PrintTo(const StateDamage& damage, std::ostream* out) {
    *out << damage.name;
}

class StateDirectoryTest : public testing::TestWithParam<StateDamage> {};

TEST_P(StateDirectoryTest, KeepsWhatIsSoundAndRemakesTheRest) {
    TemporaryDirectory directory;
    const auto files = demo::StateFiles::in(directory.path());
    ASSERT_TRUE(demo::prepareStateDirectory(directory.path()));
    const std::string ca = fileText(files.caCertificate);
    const std::string server = fileText(files.serverCertificate);

    GetParam().damage(files);
    ASSERT_TRUE(demo::prepareStateDirectory(directory.path()));

    EXPECT_EQ(fileText(files.caCertificate) == ca, GetParam().keepsCA);
    EXPECT_EQ(fileText(files.serverCertificate) == server, GetParam().keepsServer);
    auto caCertificate = demo::certificateFromPEM(fileText(files.caCertificate));
    auto serverCertificate = demo::certificateFromPEM(fileText(files.serverCertificate));
    ASSERT_TRUE(caCertificate && serverCertificate);
    EXPECT_TRUE(demo::isSignedBy(**serverCertificate, **caCertificate));
    EXPECT_TRUE(demo::isCurrentlyValid(**serverCertificate));
}

INSTANTIATE_TEST_SUITE_P(
    Damage, StateDirectoryTest,
    testing::Values(
        StateDamage{"Untouched", [](const demo::StateFiles&) {}, true, true},
        StateDamage{"CorruptCA", [](const demo::StateFiles& f) { overwrite(f.caCertificate, "x"); },
                    false, false},
        StateDamage{"MissingCAKey",
                    [](const demo::StateFiles& f) { std::filesystem::remove(f.caKey); }, false,
                    false},
        StateDamage{"CorruptServerKey",
                    [](const demo::StateFiles& f) { overwrite(f.serverKey, "x"); }, true, false},
        StateDamage{"ExpiredServer",
                    [](const demo::StateFiles& f) {
                        auto ca = demo::Identity{
                            demo::certificateFromPEM(fileText(f.caCertificate)).value(),
                            demo::keyFromPEM(fileText(f.caKey)).value()};
                        auto old = demo::issueCertificate(ca, "localhost", {"DNS:localhost"},
                                                          demo::Validity::expired());
                        overwrite(f.serverCertificate, demo::toPEM(*old->certificate));
                        overwrite(f.serverKey, demo::toPEM(*old->key));
                    },
                    true, false},
        StateDamage{"ServerFromAnotherCA",
                    [](const demo::StateFiles& f) {
                        auto other =
                            demo::makeCertificateAuthority("Other", demo::Validity::days(1));
                        auto leaf = demo::issueCertificate(*other, "localhost", {"DNS:localhost"},
                                                           demo::Validity::days(1));
                        overwrite(f.serverCertificate, demo::toPEM(*leaf->certificate));
                        overwrite(f.serverKey, demo::toPEM(*leaf->key));
                    },
                    true, false}),
    [](const auto& info) { return info.param.name; });

TEST(StateDirectoryTest, KeysAreReadableByOwnerOnly) {
    TemporaryDirectory directory;
    ASSERT_TRUE(demo::prepareStateDirectory(directory.path() / "state"));
    const auto files = demo::StateFiles::in(directory.path() / "state");
    for (const auto& key : {files.caKey, files.serverKey}) {
        struct stat info {};
        ASSERT_EQ(::stat(key.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << key;
    }
}

// The executable.

std::string executable() {
    return TRELVO_DEMO_SERVICE_PATH;
}

struct StartedService {
    std::unique_ptr<ChildProcess> process;
    int port = 0;
    std::string caFile;
};

StartedService startExecutable(const std::filesystem::path& stateDirectory,
                               std::vector<std::string> extra = {}) {
    std::vector<std::string> arguments{executable(), "--port", "0", "--state-dir",
                                       stateDirectory.string()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    StartedService started{std::make_unique<ChildProcess>(arguments)};
    const auto serving = started.process->readLine().value_or("");
    const auto ca = started.process->readLine().value_or("");
    const std::string servingPrefix = "Serving on https://127.0.0.1:";
    const std::string caPrefix = "CA certificate: ";
    EXPECT_EQ(serving.rfind(servingPrefix, 0), 0u) << serving;
    EXPECT_EQ(ca, caPrefix + (stateDirectory / "ca.pem").string());
    if (serving.rfind(servingPrefix, 0) == 0) {
        started.port = std::stoi(serving.substr(servingPrefix.size()));
    }
    started.caFile = ca.substr(std::min(ca.size(), caPrefix.size()));
    return started;
}

int stopExecutable(StartedService& started) {
    started.process->signal(SIGTERM);
    return started.process->wait();
}

TEST(DemoServiceExecutableTest, ReusesItsCertificatesOnTheNextStart) {
    TemporaryDirectory directory;
    std::string firstCA;
    std::string firstServer;
    for (int run = 0; run < 2; ++run) {
        auto started = startExecutable(directory.path());
        auto client = clientFor(started.port, started.caFile);
        client->set_basic_auth("demo", "quillfen");
        auto result = client->Get("/api/v1/stat");
        ASSERT_TRUE(result) << httplib::to_string(result.error());
        EXPECT_EQ(result->status, 200);
        EXPECT_EQ(stopExecutable(started), 0);
        if (run == 0) {
            firstCA = fileText(directory.path() / "ca.pem");
            firstServer = fileText(directory.path() / "server.pem");
        }
    }
    EXPECT_EQ(fileText(directory.path() / "ca.pem"), firstCA);
    EXPECT_EQ(fileText(directory.path() / "server.pem"), firstServer);
}

TEST(DemoServiceExecutableTest, RefusesPortInUse) {
    const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(holder, 1), 0);
    socklen_t length = sizeof address;
    ::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length);
    const std::string port = std::to_string(ntohs(address.sin_port));

    TemporaryDirectory directory;
    ChildProcess child({executable(), "--port", port, "--state-dir", directory.path().string()});
    EXPECT_EQ(child.readLine(), std::nullopt);
    const std::string errors = child.readErrors();
    EXPECT_EQ(child.wait(), 2);
    ::close(holder);
    EXPECT_NE(errors.find("port " + port + " on 127.0.0.1 is already in use"), std::string::npos)
        << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

TEST(DemoServiceExecutableTest, RefusesASecondServiceOnItsPort) {
    TemporaryDirectory directory;
    auto first = startExecutable(directory.path());
    ChildProcess second({executable(), "--port", std::to_string(first.port), "--state-dir",
                         directory.path().string()});
    EXPECT_EQ(second.readLine(), std::nullopt);
    EXPECT_EQ(second.wait(), 2);
    EXPECT_EQ(stopExecutable(first), 0);
}

TEST(DemoServiceExecutableTest, LogsEachRequestAsJSONLineWithCredentials) {
    TemporaryDirectory directory;
    const auto log = directory.path() / "requests.log";
    auto started = startExecutable(directory.path() / "state", {"--log", log.string()});
    auto client = clientFor(started.port, started.caFile);
    ASSERT_TRUE(client->Get("/api/v1/appLatestVersion", {{"Authorization", goodAuthorization}}));
    ASSERT_TRUE(client->Get("/"));
    EXPECT_EQ(stopExecutable(started), 0);

    std::istringstream lines(fileText(log));
    std::vector<json> entries;
    for (std::string line; std::getline(lines, line);) {
        entries.push_back(json::parse(line));
    }
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]["method"], "GET");
    EXPECT_EQ(entries[0]["path"], "/api/v1/appLatestVersion");
    EXPECT_NE(entries[0]["headers"].dump().find(goodAuthorization), std::string::npos);
    EXPECT_EQ(entries[1]["path"], "/");
}

TEST(DemoServiceExecutableTest, RejectsBadOptionsWithExitCodeTwo) {
    for (std::vector<std::string> arguments : {std::vector<std::string>{"--port", "70000"},
                                               {"--port", "eighty"},
                                               {"--frobnicate"},
                                               {"--stat"}}) {
        arguments.insert(arguments.begin(), executable());
        ChildProcess child(arguments);
        EXPECT_EQ(child.readLine(), std::nullopt);
        EXPECT_FALSE(child.readErrors().empty());
        EXPECT_EQ(child.wait(), 2) << arguments[1];
    }
}

} // namespace
} // namespace trelvo::test
