#include "platform/net/URLSession.h"
#include "tests/platform/net/FetchSupport.h"
#include "tests/support/servers/HostileServer.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

namespace platform::net {
namespace {

using test::fetch;
using trelvo::test::HostileScenario;
using trelvo::test::HostileServer;
using trelvo::test::ScopedEnv;
using Code = URLError::Code;

URLSessionConfiguration authorized() {
    auto configuration = URLSessionConfiguration::defaultConfiguration();
    configuration.httpAdditionalHeaders = {{"Authorization", "Basic ZGVtbzpxdWlsbGZlbg=="}};
    return configuration;
}

// Short limits through the configuration, so a server that stalls ends the task quickly.
URLSessionConfiguration impatient() {
    auto configuration = authorized();
    configuration.timeoutIntervalForRequest = 0.3;
    configuration.timeoutIntervalForResource = 2;
    return configuration;
}

struct HostileCase {
    HostileScenario scenario;
    Code code;
    bool stalls = false; // ends only by a time-out, so it gets the short ones
};

void PrintTo(const HostileCase& c, std::ostream* out) {
    *out << toString(c.scenario);
}

class HostileServerTest : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileServerTest, EndsInOneErrorWithoutData) {
    HostileServer server(GetParam().scenario);
    ScopedEnv trust("SSL_CERT_FILE", server.caFile());
    auto target = server.baseURL() + "/api/v1/stat";

    auto configuration = GetParam().stalls ? impatient() : authorized();
    auto outcome = fetch(configuration, target);

    ASSERT_TRUE(outcome.error) << "status "
                               << (outcome.response ? outcome.response->statusCode : 0);
    EXPECT_EQ(outcome.error->code, GetParam().code) << outcome.error->description();
    EXPECT_EQ(outcome.error->failingURLString, target);
    EXPECT_FALSE(outcome.data);
    EXPECT_EQ(outcome.calls, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, HostileServerTest,
    testing::Values(
        HostileCase{HostileScenario::neverAnswer, Code::timedOut, true},
        HostileCase{HostileScenario::contentLengthNeverSent, Code::timedOut, true},
        HostileCase{HostileScenario::hugeBody, Code::dataLengthExceedsMaximum},
        HostileCase{HostileScenario::dropMidBody, Code::networkConnectionLost},
        HostileCase{HostileScenario::tenThousandHeaders, Code::badServerResponse},
        HostileCase{HostileScenario::expiredCertificate, Code::serverCertificateUntrusted},
        HostileCase{HostileScenario::selfSignedCertificate, Code::serverCertificateUntrusted},
        HostileCase{HostileScenario::wrongHostCertificate, Code::serverCertificateUntrusted}));

TEST(HostileServerEncodingTest, ACompressedBodyIsDeliveredAsSentNeverInflated) {
    HostileServer server(HostileScenario::gzipBomb);
    ScopedEnv trust("SSL_CERT_FILE", server.caFile());

    auto outcome = fetch(authorized(), server.baseURL() + "/api/v1/stat");

    ASSERT_FALSE(outcome.error) << outcome.error->description();
    ASSERT_TRUE(outcome.data);
    EXPECT_LE(outcome.data->size(), HostileServer::gzipBombBytes + 64);
    EXPECT_EQ(outcome.response->value("Content-Encoding"), "gzip");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_FALSE(server.requests()[0].header("Accept-Encoding"));
}

TEST(HostileServerResourceTest, ATrickleEndsAtTheResourceLimit) {
    HostileServer server(HostileScenario::oneBytePerSecond);
    ScopedEnv trust("SSL_CERT_FILE", server.caFile());
    auto configuration = impatient();
    configuration.timeoutIntervalForRequest = 60; // every byte counts as progress
    configuration.timeoutIntervalForResource = 0.5;

    auto outcome = fetch(configuration, server.baseURL() + "/api/v1/stat");

    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, Code::timedOut);
}

TEST(HostileServerTransportTest, ASilentPeerDuringTheHandshakeTimesOut) {
    HostileServer server(HostileScenario::neverAnswer, trelvo::test::Transport::plain);
    auto target = server.baseURL();
    target.replace(0, 4, "https"); // a TLS client meeting a server that never speaks TLS

    auto outcome = fetch(impatient(), target + "/api/v1/stat");

    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, Code::timedOut); // the handshake never completes
}

TEST(HostileRedirectTest, AnotherOriginGetsNoCredentials) {
    HostileServer server(HostileScenario::redirectToOtherOrigin);
    ScopedEnv trust("SSL_CERT_FILE", server.caFile());

    auto outcome = fetch(authorized(), server.baseURL() + "/api/v1/stat");

    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].header("Authorization"), "Basic ZGVtbzpxdWlsbGZlbg==");
    auto followed = server.redirectTargetRequests();
    ASSERT_EQ(followed.size(), 1u);
    EXPECT_EQ(followed[0].path, "/api/v1/stat");
    EXPECT_FALSE(followed[0].header("Authorization"));
    ASSERT_TRUE(outcome.response);
    EXPECT_EQ(outcome.response->url.absoluteString(), server.redirectTarget() + "/api/v1/stat");
}

TEST(HostileRedirectTest, PlainHTTPIsNotFollowed) {
    HostileServer server(HostileScenario::redirectToPlainHTTP);
    ScopedEnv trust("SSL_CERT_FILE", server.caFile());

    auto outcome = fetch(authorized(), server.baseURL() + "/api/v1/stat");

    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, Code::secureConnectionRequired);
    EXPECT_EQ(outcome.error->failingURLString, server.redirectTarget() + "/api/v1/stat");
    EXPECT_TRUE(server.redirectTargetRequests().empty());
}

} // namespace
} // namespace platform::net
