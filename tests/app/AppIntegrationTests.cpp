// The app's client against the demo service, and its announcement on a private session bus.
#include "app/NetworkManager.h"
#include "app/TrelvoResultsApp.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/LinePrinter.h"
#include "platform/net/ScopedCompletionCounter.h"
#include "platform/notify/UNUserNotificationCenter.h"
#include "tests/support/CapturingNotificationServer.h"
#include "tests/support/PrivateSessionBus.h"
#include "tests/support/servers/DemoServiceFixture.h"

#include <future>
#include <gtest/gtest.h>

namespace {

using platform::dispatch::DispatchQueue;
using platform::foundation::ScopedLineCapture;
using namespace platform::notify;

using NetworkManagerTest = trelvo::test::DemoServiceFixture;

TEST_F(NetworkManagerTest, PublishesWhatDecodesOnTheMainQueueAndKeepsTheLastAnswerOtherwise) {
    struct Case {
        int status;
        std::string body;
        std::string shown; // the version published after this answer
        std::string line;  // what the app prints, or the start of a decoding error's line
    };
    // One manager through every answer: a failure leaves the one before in place.
    const Case cases[] = {
        {200, R"({"build": 7, "version": "1.2 beta", "notes": {"a": [1]}})", "1.2 beta",
         R"(AppVersionModel(version: "1.2 beta"))"},
        {200, R"({"version": null})", "1.2 beta", "valueNotFound(Swift.String, "},
        {200, R"({"version": "1.0\n\"x\"\\\u001b[31m"})", "1.0\n\"x\"\\\x1b[31m",
         R"(AppVersionModel(version: "1.0\n\"x\"\\\u{1B}[31m"))"},
        {500, R"({"version": ""})", "", R"(AppVersionModel(version: ""))"},
        {200, R"({"version": 101})", "", "typeMismatch(Swift.String, "},
        {200, R"({"Version": "1.0"})", "", "keyNotFound(CodingKeys(stringValue: \"version\""},
        {401, "<html><body><h1>401 Unauthorized</h1></body></html>", "",
         "dataCorrupted(Swift.DecodingError.Context(codingPath: [], debugDescription: \"The given "
         "data was not valid JSON.\""},
    };
    ScopedLineCapture output;
    auto manager = std::make_shared<NetworkManager>();
    std::vector<std::string> told; // the value when observers hear of a change
    auto subscription = manager->objectWillChange.sink(
        [&] { told.push_back(manager->latestAppVersionAvailable->version); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        service().respond("/api/v1/appLatestVersion", c.status, c.body);
        const auto before = manager->latestAppVersionAvailable->version;
        platform::net::ScopedCompletionCounter completions;
        manager->fetchLatestAvailableAppVersion();
        ASSERT_TRUE(completions.waitFor(1));
        EXPECT_EQ(manager->latestAppVersionAvailable->version, before)
            << "stored off the main queue";
        DispatchQueue::main().drain();

        EXPECT_EQ(manager->latestAppVersionAvailable->version, c.shown);
        const auto printed = output.lines().back();
        EXPECT_EQ(c.line.starts_with("AppVersionModel") ? printed
                                                        : printed.substr(0, c.line.size()),
                  c.line);
        const auto request = service().requests().back();
        EXPECT_EQ(request.method + " " + request.path, "GET /api/v1/appLatestVersion");
        EXPECT_EQ(request.header("Authorization"), "Basic ZGVtbzpxdWlsbGZlbg==");
    }
    EXPECT_EQ(output.lines().size(), std::size(cases)) << "one line an answer";
    EXPECT_EQ(told, (std::vector<std::string>{"0", "1.2 beta", "1.0\n\"x\"\\\x1b[31m"}));
}

TEST_F(NetworkManagerTest, AnAnswerStillArrivesWhenTheWindowHasLetGoOfItsManager) {
    ScopedLineCapture output;
    service().setLatestVersion("3.0");
    std::make_shared<NetworkManager>()->fetchLatestAvailableAppVersion();

    ASSERT_TRUE(DispatchQueue::main().runUntil([&] { return !output.lines().empty(); },
                                               std::chrono::seconds(30)));
    EXPECT_EQ(output.lines(), std::vector<std::string>{R"(AppVersionModel(version: "3.0"))"});
}

TEST(TrelvoResultsApp, SchedulesOneAnnouncementFiveSecondsOnALaterOneReplacingIt) {
    trelvo::test::PrivateSessionBus bus;
    trelvo::test::CapturingNotificationServer server;
    ScopedLineCapture output;
    TrelvoResultsApp::notifyAboutNewVersion("2.0");
    TrelvoResultsApp::notifyAboutNewVersion("2.1 <b>beta</b>");
    std::promise<std::vector<UNNotificationRequest>> done;
    UNUserNotificationCenter::current().getPendingNotificationRequests(
        [&done](auto requests) { done.set_value(std::move(requests)); });
    const auto pending = done.get_future().get();

    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].identifier, "Local Notification");
    EXPECT_EQ(pending[0].content.title + " " + pending[0].content.body,
              "Новая версия! Для скачивания доступна новая версия 2.1 <b>beta</b>");
    EXPECT_EQ(pending[0].content.sound, UNNotificationSound::defaultSound());
    ASSERT_TRUE(pending[0].trigger);
    EXPECT_EQ(pending[0].trigger->timeInterval(), 5.0);
    EXPECT_FALSE(pending[0].trigger->repeats());
    EXPECT_TRUE(output.lines().empty()) << "a replaced request is not a failure";
    EXPECT_EQ(server.count(), 0u) << "nothing shown before its five seconds";
}

} // namespace
