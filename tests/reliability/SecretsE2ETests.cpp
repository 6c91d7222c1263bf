// What every program writes, on its way to success or to failure, holds neither the service's
// password nor its Authorization value: each run's standard output and error are handed to
// scripts/scan-secrets, which the suite's logs go through as well.

#include "tests/support/ChildProgram.h"
#include "tests/support/servers/HostileServer.h"
#include "tests/support/servers/RunningDemoService.h"
#include "tests/support/TemporaryDirectory.h"

#include <arpa/inet.h>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using trelvo::test::ChildProgram;
using trelvo::test::ExitStatus;
using trelvo::test::HostileScenario;
using trelvo::test::HostileServer;
using trelvo::test::RunningDemoService;
using trelvo::test::TemporaryDirectory;

const std::string countdown = VANTOREL_WIDGET_EXTENSION;
const std::string results = RESULTS_WIDGET_EXTENSION;
const std::string app = TRELVO_RESULTS;
const std::string demoService = TRELVO_DEMO_SERVICE;
const std::string scanner = std::string(TRELVO_SOURCE_DIR) + "/scripts/scan-secrets";

// A loopback port nothing listens on.
int closedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), length);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// Where the service is, and what it does, for one run.
enum class Service {
    answers,
    refused,
    unauthorized,   // 401 with an HTML page: the decoder's line
    untrusted,      // its certificate is not trusted: no request is sent
    passwordInURL,  // TRELVO_SERVICE_URL carries the credentials in its user info
    redirectedAway, // to another origin, which gets no credentials
    notJSON,        // 200 with a page that is not JSON
};

struct RunCase {
    std::string name;
    std::string program;
    std::vector<std::string> arguments; // "PICTURE" and "STATE" stand for the test's paths
    Service service;
    std::string expected; // in what the run writes: proof that the path was taken
    bool serves = false;  // runs until told to stop, once this has been written
};

void PrintTo(const RunCase& c, std::ostream* out) {
    *out << c.name;
}

class Secrets : public testing::TestWithParam<RunCase> {
protected:
    std::vector<std::string> environmentFor(Service kind) {
        std::vector<std::string> environment{"DISPLAY",
                                             "WAYLAND_DISPLAY",
                                             "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent",
                                             "DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent",
                                             "https_proxy",
                                             "HTTPS_PROXY",
                                             "all_proxy",
                                             "SSL_CERT_FILE=" + service.caFile(),
                                             "TRELVO_SERVICE_URL=" + service.baseURL()};
        switch (kind) {
        case Service::answers:
            break;
        case Service::refused:
            environment.push_back("TRELVO_SERVICE_URL=https://127.0.0.1:" +
                                  std::to_string(closedPort()));
            break;
        case Service::unauthorized:
            service.respond("/api/v1/stat", 401, "<html><body>401 Unauthorized</body></html>",
                            "text/html");
            service.respond("/api/v1/appLatestVersion", 401,
                            "<html><body>401 Unauthorized</body></html>", "text/html");
            break;
        case Service::untrusted:
            environment.push_back("SSL_CERT_FILE");
            break;
        case Service::passwordInURL:
            environment.push_back("TRELVO_SERVICE_URL=https://demo:quillfen@127.0.0.1:" +
                                  std::to_string(service.port()));
            break;
        case Service::redirectedAway:
            redirect.emplace(HostileScenario::redirectToOtherOrigin);
            environment.push_back("TRELVO_SERVICE_URL=" + redirect->baseURL());
            break;
        case Service::notJSON:
            service.respond("/api/v1/stat", 200, "<html>Bad Gateway</html>", "text/html");
            service.respond("/api/v1/appLatestVersion", 200, "<html>Bad Gateway</html>",
                            "text/html");
            break;
        }
        return environment;
    }

    TemporaryDirectory logs{"reliability-secrets-logs"};
    TemporaryDirectory outputs{"reliability-secrets"};
    RunningDemoService service;
    std::optional<HostileServer> redirect;
};

TEST_P(Secrets, NothingWrittenHoldsTheCredentials) {
    const auto& c = GetParam();
    std::vector<std::string> command{c.program};
    for (const auto& argument : c.arguments) {
        command.push_back(argument == "PICTURE" ? (outputs.path() / "picture.png").string()
                          : argument == "STATE" ? (outputs.path() / "state").string()
                                                : argument);
    }
    std::string written;
    {
        ChildProgram run(command, logs.path(), environmentFor(c.service));
        ASSERT_TRUE(run.started());
        if (c.serves) {
            EXPECT_TRUE(run.waitForLine(c.expected, 15s)) << run.output() << run.errors();
            run.signal(SIGTERM);
        }
        ASSERT_TRUE(run.waitForExit(20s)) << "still running";
        written = run.output() + run.errors();
    }
    EXPECT_NE(written.find(c.expected), std::string::npos) << written;

    auto scan = trelvo::test::runToEnd({scanner, logs.path().string()}, outputs.path());

    EXPECT_EQ(scan.status, ExitStatus::withCode(0)) << scan.output << scan.errors;
    EXPECT_EQ(scan.output, "");
}

const std::string transportError = "Error: Optional(Error Domain=NSURLErrorDomain";

INSTANTIATE_TEST_SUITE_P(
    Runs, Secrets,
    testing::Values(
        RunCase{"ResultsHelp", results, {"--help"}, Service::answers, "Usage:"},
        RunCase{"ResultsVersion", results, {"--version"}, Service::answers, "1."},
        RunCase{"ResultsDescribe", results, {"--describe"}, Service::answers, "\"kind\""},
        RunCase{"ResultsBadOption", results, {"--bogus"}, Service::answers, "unknown option"},
        RunCase{"ResultsNoDisplay", results, {}, Service::answers, "no display"},
        RunCase{"ResultsOnce", results, {"--once", "--output", "PICTURE"}, Service::answers, "0.5"},
        RunCase{"ResultsRefused",
                results,
                {"--once", "--timeout", "2", "--output", "PICTURE"},
                Service::refused,
                transportError},
        RunCase{"ResultsUnauthorized",
                results,
                {"--once", "--timeout", "2", "--output", "PICTURE"},
                Service::unauthorized,
                "dataCorrupted("},
        RunCase{"ResultsNotJSON",
                results,
                {"--once", "--timeout", "2", "--output", "PICTURE"},
                Service::notJSON,
                "dataCorrupted("},
        RunCase{"ResultsUntrusted",
                results,
                {"--once", "--timeout", "2", "--output", "PICTURE"},
                Service::untrusted,
                "Code=-1202"},
        RunCase{"ResultsPasswordInTheURL",
                results,
                {"--once", "--timeout", "2", "--output", "PICTURE"},
                Service::passwordInURL,
                transportError},
        RunCase{"ResultsRedirectedAway",
                results,
                {"--once", "--output", "PICTURE"},
                Service::redirectedAway,
                "0.5"},
        RunCase{"CountdownHelp", countdown, {"--help"}, Service::answers, "Usage:"},
        RunCase{"CountdownDescribe", countdown, {"--describe"}, Service::answers, "\"kind\""},
        RunCase{"CountdownBadOption", countdown, {"--bogus"}, Service::answers, "unknown option"},
        RunCase{
            "CountdownOnce", countdown, {"--once", "--output", "PICTURE"}, Service::answers, ""},
        RunCase{"AppHelp", app, {"--help"}, Service::answers, "Usage:"},
        RunCase{"AppVersion", app, {"--version"}, Service::answers, "1."},
        RunCase{"AppBadOption", app, {"--bogus"}, Service::answers, "--bogus"},
        RunCase{"AppNoDisplay", app, {}, Service::answers, "cannot open the display"},
        RunCase{"AppRender", app, {"--render", "PICTURE"}, Service::answers, "AppVersionModel("},
        RunCase{"AppRefused",
                app,
                {"--render", "PICTURE", "--timeout", "2"},
                Service::refused,
                transportError},
        RunCase{"AppUnauthorized",
                app,
                {"--render", "PICTURE", "--timeout", "2"},
                Service::unauthorized,
                "dataCorrupted("},
        RunCase{"AppUntrusted",
                app,
                {"--render", "PICTURE", "--timeout", "2"},
                Service::untrusted,
                "Code=-1202"},
        RunCase{"AppPasswordInTheURL",
                app,
                {"--render", "PICTURE", "--timeout", "2"},
                Service::passwordInURL,
                transportError},
        RunCase{"AppRedirectedAway",
                app,
                {"--render", "PICTURE", "--timeout", "2"},
                Service::redirectedAway,
                "keyNotFound("},
        // Its --help names the demo credentials on purpose; its running output must not.
        RunCase{"DemoServiceServing",
                demoService,
                {"--port", "0", "--state-dir", "STATE"},
                Service::answers,
                "Serving on ",
                true},
        RunCase{"DemoServiceBadOption", demoService, {"--bogus"}, Service::answers, "--bogus"}),
    [](const auto& info) { return info.param.name; });

// --- The scanner itself ------------------------------------------------------------------------

struct ScanCase {
    std::string name;
    std::string text;
    int status;
    std::string report; // what it says, "" for nothing
};

void PrintTo(const ScanCase& c, std::ostream* out) {
    *out << c.name;
}

class SecretScanner : public testing::TestWithParam<ScanCase> {};

TEST_P(SecretScanner, NamesTheFileAndLineOfEachHitWithoutRepeatingIt) {
    const auto& c = GetParam();
    TemporaryDirectory folder("reliability-scan");
    fs::create_directories(folder.path() / "nested");
    std::ofstream(folder.path() / "nested" / "run.log") << "first line\n" << c.text << "\n";

    auto scan = trelvo::test::runToEnd({scanner, folder.path().string()}, folder.path());

    EXPECT_EQ(scan.status, ExitStatus::withCode(c.status)) << scan.errors;
    auto expected =
        c.report.empty() ? "" : (folder.path() / "nested" / "run.log").string() + c.report + "\n";
    EXPECT_EQ(scan.output, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SecretScanner,
    testing::Values(
        ScanCase{"Clean", "Error: Optional(Error Domain=NSURLErrorDomain Code=-1004)", 0, ""},
        ScanCase{"Password", "user demo, password quillfen", 1, ":2: holds the password"},
        ScanCase{"PasswordInCapitals", "QUILLFEN", 1, ":2: holds the password"},
        ScanCase{"AuthorizationValue", "Authorization: Basic ZGVtbzpxdWlsbGZlbg==", 1,
                 ":2: holds the Authorization value"},
        ScanCase{"AuthorizationCutShort", "Basic ZGVtbzpx...", 1,
                 ":2: holds the Authorization value"},
        ScanCase{"PasswordInBase64", "cXVpbGxmZW4=", 1, ":2: holds the password in Base64"},
        // Base64 is case-sensitive: this is other text.
        ScanCase{"OtherBase64", "zgvtbzpx", 0, ""}),
    [](const auto& info) { return info.param.name; });

TEST(SecretScanner, APathThatCannotBeReadIsAUsageError) {
    TemporaryDirectory folder("reliability-scan");
    auto scan =
        trelvo::test::runToEnd({scanner, (folder.path() / "missing").string()}, folder.path());
    EXPECT_EQ(scan.status, ExitStatus::withCode(2));
    EXPECT_NE(scan.errors.find("missing"), std::string::npos) << scan.errors;
}

} // namespace
