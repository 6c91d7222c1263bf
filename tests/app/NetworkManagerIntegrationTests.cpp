#include "app/NetworkManager.h"
#include "platform/coding/JSONDecoder.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/LinePrinter.h"
#include "platform/net/ScopedCompletionCounter.h"
#include "tests/support/servers/DemoServiceFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using platform::dispatch::DispatchQueue;
using platform::foundation::ScopedLineCapture;
using platform::net::ScopedCompletionCounter;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;
using trelvo::test::ScopedEnv;

constexpr auto versionPath = "/api/v1/appLatestVersion";

// Runs fetches until every handler has returned; the main queue is not run.
void fetchAndWait(NetworkManager& manager, int fetches = 1) {
    ScopedCompletionCounter completions;
    for (int i = 0; i < fetches; ++i) {
        manager.fetchLatestAvailableAppVersion();
    }
    ASSERT_TRUE(completions.waitFor(fetches)) << "a fetch never ended";
}

class NetworkManagerTest : public trelvo::test::DemoServiceFixture {
protected:
    void SetUp() override { DispatchQueue::main().drain(); }
    // Answers left on the main queue belong to this test, not the next.
    void TearDown() override { DispatchQueue::main().drain(); }

    std::string latest() const { return manager_->latestAppVersionAvailable->version; }

    ScopedLineCapture output_;
    std::shared_ptr<NetworkManager> manager_ = std::make_shared<NetworkManager>();
};

TEST_F(NetworkManagerTest, PublishesTheAnswerOnTheMainQueueTellingObserversFirst) {
    service().setLatestVersion("2.5");
    std::vector<std::string> seenWhileTold;
    std::vector<std::thread::id> threads;
    auto subscription = manager_->objectWillChange.sink([&] {
        seenWhileTold.push_back(latest());
        threads.push_back(std::this_thread::get_id());
    });

    fetchAndWait(*manager_);
    EXPECT_EQ(latest(), "0") << "stored off the main queue";
    EXPECT_THAT(output_.lines(), IsEmpty());

    EXPECT_EQ(DispatchQueue::main().drain(), 1u);
    EXPECT_EQ(latest(), "2.5");
    EXPECT_THAT(seenWhileTold, ElementsAre("0"));
    EXPECT_THAT(threads, ElementsAre(std::this_thread::get_id()));
    EXPECT_THAT(output_.lines(), ElementsAre(R"(AppVersionModel(version: "2.5"))"));
}

TEST_F(NetworkManagerTest, SendsOneAuthorizedGetForTheVersionPerFetchOnItsOwnSession) {
    fetchAndWait(*manager_, 2);

    auto requests = service().requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& request : requests) {
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.path, versionPath);
        EXPECT_EQ(request.header("Authorization"), "Basic ZGVtbzpxdWlsbGZlbg==");
    }
}

TEST_F(NetworkManagerTest, AnAnswerStillArrivesWhenNoOneElseHoldsTheManager) {
    service().setLatestVersion("3.0");
    manager_->fetchLatestAvailableAppVersion();
    manager_.reset();

    ASSERT_TRUE(DispatchQueue::main().runUntil([&] { return !output_.lines().empty(); },
                                               std::chrono::seconds(30)));
    EXPECT_THAT(output_.lines(), ElementsAre(R"(AppVersionModel(version: "3.0"))"));
}

struct AnswerCase {
    const char* name;
    int status;
    std::string body;
    std::string contentType = "application/json";
};

void PrintTo(const AnswerCase& c, std::ostream* out) {
    *out << c.name;
}

class NetworkManagerAnswerTest : public NetworkManagerTest,
                                 public testing::WithParamInterface<AnswerCase> {};

TEST_P(NetworkManagerAnswerTest, PublishesWhatDecodesWhateverTheStatus) {
    const auto& c = GetParam();
    service().respond(versionPath, c.status, c.body, c.contentType);
    platform::coding::JSONDecoder decoder;
    decoder.keyDecodingStrategy = platform::coding::KeyDecodingStrategy::convertFromSnakeCase;
    auto expected = decoder.decode<AppVersionModel>(c.body);

    fetchAndWait(*manager_);
    DispatchQueue::main().drain();

    if (expected) {
        EXPECT_EQ(latest(), expected->version);
        EXPECT_THAT(output_.lines(), ElementsAre(expected->description()));
    } else {
        EXPECT_EQ(latest(), "0");
        EXPECT_THAT(output_.lines(), ElementsAre(expected.error().description()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, NetworkManagerAnswerTest,
    testing::Values(
        AnswerCase{"ExtraMembers", 200, R"({"version": "1.2 beta", "released": true})"},
        AnswerCase{"ServerError", 500, R"({"version": "1.1"})"},
        AnswerCase{"ControlCharacters", 200, R"({"version": "1.0\n\u001b[2J\"x\""})"},
        AnswerCase{"RightToLeft", 200, R"({"version": "\u202e\u05d2\u05e8\u05e1\u05d4 2"})"},
        AnswerCase{"VeryLong", 200, R"({"version": ")" + std::string(10'000, '9') + R"("})"},
        AnswerCase{"NumberForText", 200, R"({"version": 101})"}, AnswerCase{"EmptyBody", 200, ""},
        AnswerCase{"Unauthorized", 401, "<html><body><h1>401 Unauthorized</h1></body></html>",
                   "text/html"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NetworkManagerTest, AFailureKeepsTheLastAnswer) {
    service().setLatestVersion("4.0");
    fetchAndWait(*manager_);
    DispatchQueue::main().drain();
    service().respond(versionPath, 200, R"({"version": null})");

    fetchAndWait(*manager_);
    DispatchQueue::main().drain();

    EXPECT_EQ(latest(), "4.0");
    ASSERT_EQ(output_.lines().size(), 2u);
    EXPECT_THAT(output_.lines()[1], StartsWith("valueNotFound("));
}

// A loopback port that refuses connections: bound once, never listened on.
int refusingPort() {
    int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(socket);
    return ntohs(address.sin_port);
}

TEST(NetworkManagerTransport, ARefusedConnectionPrintsOneErrorLineAndKeepsZero) {
    ScopedEnv service("TRELVO_SERVICE_URL", "https://127.0.0.1:" + std::to_string(refusingPort()));
    ScopedLineCapture output;
    auto manager = std::make_shared<NetworkManager>();
    DispatchQueue::main().drain();

    fetchAndWait(*manager);
    DispatchQueue::main().drain();

    ASSERT_EQ(output.lines().size(), 1u);
    EXPECT_THAT(output.lines()[0], StartsWith("Error: Optional(Error Domain=NSURLErrorDomain"));
    EXPECT_EQ(manager->latestAppVersionAvailable->version, "0");
}

} // namespace
