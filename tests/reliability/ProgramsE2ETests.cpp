// The built programs as a user meets them: ended by SIGTERM or SIGINT once up (a session
// ending, a Ctrl-C), pointed at a service that fails in every way, killed while writing. Every
// run passes expectClean: its documented status, no sanitizer or GLib report, no credential in
// what it wrote, no process left behind.

#include "tests/support/ChildProgram.h"
#include "tests/support/Eventually.h"
#include "tests/support/Picture.h"
#include "tests/support/PrivateSessionBus.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/TestFiles.h"
#include "tests/support/VirtualDisplay.h"
#include "tests/support/servers/HostileServer.h"
#include "tests/support/servers/RunningDemoService.h"
#include "tests/support/servers/TestCertificateAuthority.h"

#include <atomic>
#include <csignal>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <random>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace trelvo::test;

const std::string countdown = VANTOREL_WIDGET_EXTENSION, results = RESULTS_WIDGET_EXTENSION,
                  app = TRELVO_RESULTS, demoService = TRELVO_DEMO_SERVICE,
                  scanner = std::string(TRELVO_SOURCE_DIR) + "/scripts/scan-secrets";

// No proxy, no display, buses of the test's own or none, the test CA trusted or not.
std::vector<std::string> environment(const std::string& url, bool trusted = true,
                                     const std::string& bus = "unix:path=/nonexistent") {
    const auto ca = "SSL_CERT_FILE=" + TestCertificateAuthority::shared().caFile().string();
    return {"https_proxy",
            "HTTPS_PROXY",
            "all_proxy",
            "DISPLAY",
            "WAYLAND_DISPLAY",
            "NO_AT_BRIDGE=1",
            "GSETTINGS_BACKEND=memory",
            "DBUS_SESSION_BUS_ADDRESS=" + bus,
            "DBUS_SYSTEM_BUS_ADDRESS=" + bus,
            "TRELVO_SERVICE_URL=" + url,
            trusted ? ca : "SSL_CERT_FILE"};
}

TEST(Programs, EndedBySignalOnceUpEachExitsWithItsStatusAndLeavesNothing) {
    enum Ready { pictureWritten, fetchAnswered, fetchHanging, windowShown, serving };
    TemporaryDirectory folder("reliability-signals");
    const auto picture = (folder.path() / "picture.png").string();
    const struct {
        const char* name;
        std::vector<std::string> command;
        Ready ready;
        bool cutShortFails = false; // a one-shot render cut short says so with 128 + the signal
    } cases[] = {
        {"countdown into a file", {countdown, "--output", picture}, pictureWritten},
        {"countdown window", {countdown}, windowShown},
        {"results into a file", {results, "--output", picture}, fetchAnswered},
        {"results while its fetch hangs", {results, "--output", picture}, fetchHanging},
        {"results once while its fetch hangs",
         {results, "--once", "--timeout", "60", "--output", picture},
         fetchHanging},
        {"results window", {results}, windowShown},
        {"app window", {app}, windowShown},
        {"app render while its fetch hangs",
         {app, "--render", picture, "--timeout", "60"},
         fetchHanging,
         true},
        {"demo service",
         {demoService, "--port", "0", "--state-dir", (folder.path() / "state").string()},
         serving},
    };
    PrivateSessionBus bus; // ours, so that nothing reaches the machine's or starts one
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    RunningDemoService service;
    HostileServer silent(HostileScenario::neverAnswer);
    for (const auto& c : cases) {
        for (int signal : {SIGTERM, SIGINT}) {
            SCOPED_TRACE(std::string(c.name) + (signal == SIGTERM ? ", SIGTERM" : ", SIGINT"));
            fs::remove(picture);
            auto env = environment(c.ready == fetchHanging ? silent.baseURL() : service.baseURL(),
                                   true, bus.address());
            env.push_back(c.ready == windowShown ? "DISPLAY=" + display.name() : "DISPLAY");
            const auto asked = silent.requests().size();
            ChildProgram program(c.command, folder.path(), env);
            const auto shown = [&] {
                return !runToEnd({"xdotool", "search", "--onlyvisible", "--pid",
                                  std::to_string(program.pid())},
                                 folder.path(), {"DISPLAY=" + display.name()}, 5s)
                            .output.empty();
            };
            const bool up =
                c.ready == pictureWritten  ? eventually([&] { return fs::exists(picture); })
                : c.ready == fetchAnswered ? program.waitForLine("0.5", 15s).has_value()
                : c.ready == fetchHanging  ? silent.waitForRequests(asked + 1)
                : c.ready == serving       ? program.waitForLine("Serving on ", 15s).has_value()
                                           : eventually(shown);
            ASSERT_TRUE(up) << program.output() << program.errors();
            program.signal(signal);
            auto finished = program.finish(10s);
            expectClean(finished, ExitStatus::withCode(c.cutShortFails ? 128 + signal : 0));
            EXPECT_EQ(finished.errors, "");
        }
    }
}

TEST(Programs, NoCredentialInWhatEitherClientWritesWhateverTheServiceDoesAsTheScannerAgrees) {
    RunningDemoService good, unauthorized, notJSON;
    for (const auto* path : {"/api/v1/stat", "/api/v1/appLatestVersion"}) {
        unauthorized.respond(path, 401, "<html><body>401 Unauthorized</body></html>", "text/html");
        notJSON.respond(path, 200, "<html>Bad Gateway</html>", "text/html");
    }
    HostileServer redirect(HostileScenario::redirectToOtherOrigin); // which gets no credentials
    const char* transportError = "Error: Optional(Error Domain=NSURLErrorDomain";
    const struct {
        const char* name;
        std::vector<std::string> environment;
        const char *results, *app; // written by the widget's run and the app's: the path taken
    } cases[] = {
        {"answers", environment(good.baseURL()), "0.5", "AppVersionModel("},
        {"refused", environment("https://127.0.0.1:1"), transportError, transportError},
        {"unauthorized", environment(unauthorized.baseURL()), "dataCorrupted(", "dataCorrupted("},
        {"not JSON", environment(notJSON.baseURL()), "dataCorrupted(", "dataCorrupted("},
        {"untrusted", environment(good.baseURL(), false), "Code=-1202", "Code=-1202"},
        {"password in the URL",
         environment("https://demo:quillfen@127.0.0.1:" + std::to_string(good.port())),
         transportError, transportError},
        {"redirected away", environment(redirect.baseURL()), "0.5", "keyNotFound("},
    };
    TemporaryDirectory folder("reliability-secrets");
    const auto picture = (folder.path() / "picture.png").string(); // written whole, or not
    // All at once: a failing one-shot run waits out its time-out.
    std::vector<std::unique_ptr<ChildProgram>> runs;
    for (const auto& c : cases) {
        for (const auto& command :
             {std::vector<std::string>{results, "--once", "--timeout", "2", "--output", picture},
              std::vector<std::string>{app, "--render", picture, "--timeout", "2"}}) {
            runs.push_back(std::make_unique<ChildProgram>(command, folder.path(), c.environment));
        }
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const auto& c = cases[i / 2];
        const bool widget = i % 2 == 0;
        SCOPED_TRACE(std::string(widget ? "results widget, " : "app, ") + c.name);
        auto run = runs[i]->finish(20s);
        // The widget's --once fails when it gets no picture; the app draws what it has.
        expectClean(run, ExitStatus::withCode(widget && std::string(c.results) != "0.5" ? 1 : 0));
        EXPECT_THAT(run.output + run.errors, testing::HasSubstr(widget ? c.results : c.app));
    }
    // The scanner the suite's own logs go through agrees, and names each hit's file and line
    // without repeating it; Base64 is case-sensitive, so the last line is other text.
    auto clean = runToEnd({scanner, folder.path().string()}, folder.path());
    expectClean(clean);
    EXPECT_EQ(clean.output, "");
    const auto log = folder.path() / "nested" / "run.log";
    fs::create_directories(log.parent_path());
    writeFile(log, "Error: Optional(Error Domain=NSURLErrorDomain Code=-1004)\n"
                   "user demo, password quillfen\nQUILLFEN\n"
                   "Authorization: Basic ZGVtbzpxdWlsbGZlbg==\nBasic ZGVtbzpx...\n"
                   "cXVpbGxmZW4=\nzgvtbzpx\n");
    auto scan = runToEnd({scanner, log.parent_path().string()}, folder.path());
    const auto at = log.string() + ":";
    EXPECT_EQ(scan.status, ExitStatus::withCode(1));
    EXPECT_EQ(scan.output, at + "2: holds the password\n" + at + "3: holds the password\n" + at +
                               "4: holds the Authorization value\n" + at +
                               "5: holds the Authorization value\n" + at +
                               "6: holds the password in Base64\n");
    auto missing = runToEnd({scanner, (folder.path() / "missing").string()}, folder.path());
    EXPECT_EQ(missing.status, ExitStatus::withCode(2));
    EXPECT_EQ(missing.errors,
              "scan-secrets: cannot read " + (folder.path() / "missing").string() + "\n");
}

// The countdown killed with SIGKILL at random moments, over and over, while a reader keeps
// opening its picture: every picture read is whole, and no pile of temporary files is left.
TEST(Programs, EveryPictureAReaderSeesIsWholeHoweverOftenTheWriterIsKilled) {
    TemporaryDirectory pictures("reliability-torn"), logs("reliability-torn-logs");
    const auto file = pictures.path() / "countdown.png";
    const auto env = environment("https://127.0.0.1:1");
    // How long one picture takes here, so that the kills fall before, during and after it.
    auto started = std::chrono::steady_clock::now();
    expectClean(runToEnd({countdown, "--once", "--output", file.string()}, logs.path(), env));
    auto runTime = std::chrono::steady_clock::now() - started;

    std::atomic<int> whole = 0, torn = 0;
    std::jthread reader([&](std::stop_token stop) {
        while (!stop.stop_requested()) {
            ++(Picture(file).read() ? whole : torn); // libpng reads up to its IEND chunk
        }
    });
    std::mt19937 random(20210611);
    std::uniform_real_distribution<double> moment(0.0, 2.0);
    for (int i = 0; i < 100; ++i) {
        // Half one-shot pictures, half the running host (its placeholder, then the entry); at
        // 1x to 3x, so that some pictures take longer to write.
        const std::vector<std::string> writer{
            countdown, "--output", file.string(), "--scale", std::to_string(1 + i % 3), "--once"};
        ChildProgram program({writer.begin(), writer.end() - i % 2}, logs.path(), env);
        if (!program.waitForExit(
                std::chrono::duration_cast<std::chrono::milliseconds>(runTime * moment(random)))) {
            program.signal(SIGKILL);
        }
        auto status = program.waitForExit(5s).value_or(ExitStatus{});
        EXPECT_TRUE(status.exited ? status.code == 0 : status.signal == SIGKILL) << status;
    }
    reader.request_stop();
    reader.join();

    EXPECT_EQ(torn, 0) << "a reader saw a picture cut short";
    EXPECT_GT(whole, 0);
    EXPECT_TRUE(Picture(file).read());
    EXPECT_LE(std::distance(fs::directory_iterator(pictures.path()), {}), 2)
        << "more than the picture and one temporary file";
}

} // namespace
