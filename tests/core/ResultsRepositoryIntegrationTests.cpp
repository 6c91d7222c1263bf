#include "core/Repository/ResultsRepository.h"
#include "platform/coding/JSONDecoder.h"
#include "platform/foundation/LinePrinter.h"
#include "platform/net/ScopedCompletionCounter.h"
#include "platform/net/ScopedDefaultTimeouts.h"
#include "tests/support/servers/DemoServiceFixture.h"
#include "tests/support/servers/HostileServer.h"
#include "tests/support/servers/TestCertificateAuthority.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using platform::foundation::ScopedLineCapture;
using platform::net::ScopedCompletionCounter;
using testing::ElementsAre;
using testing::StartsWith;
using trelvo::test::HostileScenario;
using trelvo::test::HostileServer;
using trelvo::test::ScopedEnv;

const ResultsModel demoFigures{1500, 3000, 100, 250};

// What the completion blocks of some fetches received, and on which threads.
struct Callbacks {
    std::mutex lock;
    std::vector<ResultsModel> models;
    std::vector<std::thread::id> threads;

    std::function<void(ResultsModel)> block() {
        return [this](ResultsModel model) {
            std::lock_guard guard(lock);
            models.push_back(model);
            threads.push_back(std::this_thread::get_id());
        };
    }
};

// Runs fetches to their end: every task's handler has returned, called back or not.
void fetchAndWait(Callbacks& callbacks, int fetches = 1) {
    ScopedCompletionCounter completions;
    for (int i = 0; i < fetches; ++i) {
        ResultsRepository::fetchResutls(callbacks.block());
    }
    ASSERT_TRUE(completions.waitFor(fetches)) << "a fetch never ended";
}

std::vector<std::string> lowercaseNames(const trelvo::demo::RecordedRequest& request) {
    std::vector<std::string> names;
    for (auto [name, value] : request.headers) {
        std::ranges::transform(name, name.begin(), [](unsigned char c) { return std::tolower(c); });
        names.push_back(name);
    }
    std::ranges::sort(names);
    return names;
}

class ResultsRepositoryTest : public trelvo::test::DemoServiceFixture {
protected:
    ScopedLineCapture output_;
    Callbacks callbacks_;
};

TEST_F(ResultsRepositoryTest, SendsOneGetForStatWithOnlyTheAuthorizationHeaderOfItsOwn) {
    fetchAndWait(callbacks_);

    auto requests = service().requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/api/v1/stat");
    // Host and Accept are the platform's; Authorization is the only one the system sets.
    EXPECT_THAT(lowercaseNames(requests[0]), ElementsAre("accept", "authorization", "host"));
    EXPECT_EQ(requests[0].header("Authorization"), "Basic ZGVtbzpxdWlsbGZlbg==");
}

struct DecodableCase {
    int status;
    std::string body;
};

void PrintTo(const DecodableCase& c, std::ostream* out) {
    *out << c.status << " " << c.body;
}

class ResultsRepositoryDecodableTest : public ResultsRepositoryTest,
                                       public testing::WithParamInterface<DecodableCase> {};

TEST_P(ResultsRepositoryDecodableTest, CallsBackOnceOffTheCallingThreadWithTheFigures) {
    service().respond("/api/v1/stat", GetParam().status, GetParam().body);

    fetchAndWait(callbacks_);

    EXPECT_THAT(callbacks_.models, ElementsAre(demoFigures));
    ASSERT_EQ(callbacks_.threads.size(), 1u);
    EXPECT_NE(callbacks_.threads[0], std::this_thread::get_id());
    EXPECT_THAT(output_.lines(), testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, ResultsRepositoryDecodableTest,
    testing::Values(
        DecodableCase{
            200,
            R"({"year_result": 1500, "year_plan": 3000, "month_result": 100, "month_plan": 250})"},
        DecodableCase{
            200, R"({"yearResult": 1500, "yearPlan": 3000, "monthResult": 100, "monthPlan": 250})"},
        // The status is never looked at: a body that decodes is the answer.
        DecodableCase{
            500,
            R"({"year_result": 1500, "year_plan": 3000, "month_result": 100, "month_plan": 250})"}));

struct UndecodableCase {
    int status;
    std::string body;
    std::string contentType;
};

void PrintTo(const UndecodableCase& c, std::ostream* out) {
    *out << c.status << " " << c.body;
}

class ResultsRepositoryUndecodableTest : public ResultsRepositoryTest,
                                         public testing::WithParamInterface<UndecodableCase> {};

TEST_P(ResultsRepositoryUndecodableTest, WritesTheDecodersLineAndDoesNotCallBack) {
    const auto& c = GetParam();
    service().respond("/api/v1/stat", c.status, c.body, c.contentType);
    platform::coding::JSONDecoder decoder;
    decoder.keyDecodingStrategy = platform::coding::KeyDecodingStrategy::convertFromSnakeCase;
    auto expected = decoder.decode<ResultsModel>(c.body);
    ASSERT_FALSE(expected);

    fetchAndWait(callbacks_);

    EXPECT_THAT(output_.lines(), ElementsAre(expected.error().description()));
    EXPECT_TRUE(callbacks_.models.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, ResultsRepositoryUndecodableTest,
    testing::Values(
        UndecodableCase{401, "<html><body><h1>401 Unauthorized</h1></body></html>", "text/html"},
        UndecodableCase{200, "", "application/json"},
        UndecodableCase{200, "[1500, 3000, 100, 250]", "application/json"},
        UndecodableCase{200, R"({"year_result": 1500, "year_plan": 3000, "month_result": 100})",
                        "application/json"}));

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

struct TransportCase {
    const char* name;
    std::optional<HostileScenario> scenario; // none: a refused port
    int code;
};

void PrintTo(const TransportCase& c, std::ostream* out) {
    *out << c.name;
}

class ResultsRepositoryTransportTest : public testing::TestWithParam<TransportCase> {};

TEST_P(ResultsRepositoryTransportTest, WritesOneErrorLineAndDoesNotCallBack) {
    const auto& c = GetParam();
    std::optional<HostileServer> server;
    std::string origin = "https://127.0.0.1:" + std::to_string(refusingPort());
    if (c.scenario) {
        server.emplace(*c.scenario);
        origin = server->baseURL();
    }
    ScopedEnv trust("SSL_CERT_FILE",
                    trelvo::test::TestCertificateAuthority::shared().caFile().string());
    ScopedEnv service("TRELVO_SERVICE_URL", origin);
    // Only the silent peer needs short limits; the others end on their own.
    std::optional<platform::net::ScopedDefaultTimeouts> impatient;
    if (c.scenario == HostileScenario::neverAnswer) {
        impatient.emplace(0.3, 5);
    }
    ScopedLineCapture output;
    Callbacks callbacks;

    fetchAndWait(callbacks);

    auto prefix =
        "Error: Optional(Error Domain=NSURLErrorDomain Code=" + std::to_string(c.code) + " ";
    ASSERT_EQ(output.lines().size(), 1u);
    EXPECT_THAT(output.lines()[0], StartsWith(prefix));
    EXPECT_THAT(output.lines()[0], testing::EndsWith("})"));
    EXPECT_TRUE(callbacks.models.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ResultsRepositoryTransportTest,
    testing::Values(TransportCase{"refused", std::nullopt, -1004},
                    TransportCase{"neverAnswer", HostileScenario::neverAnswer, -1001},
                    TransportCase{"selfSigned", HostileScenario::selfSignedCertificate, -1202},
                    TransportCase{"wrongHost", HostileScenario::wrongHostCertificate, -1202},
                    TransportCase{"hugeBody", HostileScenario::hugeBody, -1103},
                    TransportCase{"dropMidBody", HostileScenario::dropMidBody, -1005},
                    TransportCase{"redirectToPlainHTTP", HostileScenario::redirectToPlainHTTP,
                                  -1022}));

TEST_F(ResultsRepositoryTest, RefusedConnectionLineNamesTheEndpoint) {
    auto origin = "https://127.0.0.1:" + std::to_string(refusingPort());
    ScopedEnv refused("TRELVO_SERVICE_URL", origin);

    fetchAndWait(callbacks_);

    EXPECT_THAT(output_.lines(),
                ElementsAre("Error: Optional(Error Domain=NSURLErrorDomain Code=-1004 \"Could not "
                            "connect to the server.\" UserInfo={NSErrorFailingURLStringKey=" +
                            origin +
                            "/api/v1/stat, NSLocalizedDescription=Could not connect to the "
                            "server.})"));
}

TEST_F(ResultsRepositoryTest, UntrustedServiceGetsNoCredentials) {
    ScopedEnv systemStoreOnly("SSL_CERT_FILE", std::nullopt);

    fetchAndWait(callbacks_);

    ASSERT_EQ(output_.lines().size(), 1u);
    EXPECT_THAT(output_.lines()[0],
                StartsWith("Error: Optional(Error Domain=NSURLErrorDomain Code=-1202 "));
    EXPECT_TRUE(service().requests().empty());
    EXPECT_TRUE(callbacks_.models.empty());
}

TEST(ResultsRepositoryRedirectTest, CredentialsStayWithTheServiceOrigin) {
    HostileServer server(HostileScenario::redirectToOtherOrigin);
    ScopedEnv trust("SSL_CERT_FILE", server.caFile());
    ScopedEnv origin("TRELVO_SERVICE_URL", server.baseURL());
    ScopedLineCapture output;
    Callbacks callbacks;

    fetchAndWait(callbacks);

    ASSERT_EQ(server.redirectTargetRequests().size(), 1u);
    EXPECT_FALSE(server.redirectTargetRequests()[0].header("Authorization"));
}

TEST_F(ResultsRepositoryTest, BackToBackCallsSendTwoRequestsAndCallBackTwice) {
    fetchAndWait(callbacks_, 2);

    EXPECT_EQ(service().requests().size(), 2u);
    EXPECT_THAT(callbacks_.models, ElementsAre(demoFigures, demoFigures));
}

class ResultsRepositoryOverrideTest : public ResultsRepositoryTest,
                                      public testing::WithParamInterface<const char*> {};

TEST_P(ResultsRepositoryOverrideTest, NotAnHttpsOriginEndsTheFetchWithOneErrorLine) {
    ScopedEnv bad("TRELVO_SERVICE_URL", GetParam());

    ResultsRepository::fetchResutls(callbacks_.block()); // nothing is sent, so nothing to wait for

    ASSERT_EQ(output_.lines().size(), 1u);
    EXPECT_THAT(output_.lines()[0], StartsWith("Error: Optional(Error Domain=NSURLErrorDomain "));
    EXPECT_EQ(output_.lines()[0].find("quillfen"), std::string::npos);
    EXPECT_TRUE(callbacks_.models.empty());
    EXPECT_TRUE(service().requests().empty());
}

INSTANTIATE_TEST_SUITE_P(Values, ResultsRepositoryOverrideTest,
                         testing::Values("not a url", "127.0.0.1:8443", "http://127.0.0.1:8443",
                                         "ftp://127.0.0.1", "https://127.0.0.1:8443/api",
                                         "https://127.0.0.1:8443/?x=1", "https://127.0.0.1:8443/#f",
                                         "https://demo:quillfen@127.0.0.1:8443",
                                         "https://demo:quillfen@bad host"));

TEST_F(ResultsRepositoryTest, OriginWithTrailingSlashIsAccepted) {
    ScopedEnv slash("TRELVO_SERVICE_URL", service().baseURL() + "/");

    fetchAndWait(callbacks_);

    ASSERT_EQ(service().requests().size(), 1u);
    EXPECT_EQ(service().requests()[0].path, "/api/v1/stat");
}

} // namespace
