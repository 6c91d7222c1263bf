#include "tests/support/servers/GzipBomb.h"
#include "tests/support/servers/HostileServer.h"
#include "tests/tools/demo-service/RawClient.h"

#include <gtest/gtest.h>
#include <openssl/x509_vfy.h>
#include <zlib.h>

namespace trelvo::test {
namespace {

constexpr const char* authorization = "Authorization: Basic ZGVtbzpxdWlsbGZlbg==\r\n";

struct CertificateCase {
    HostileScenario scenario;
    long verifyResult;
};

void PrintTo(const CertificateCase& c, std::ostream* out) {
    *out << c.scenario;
}

class HostileCertificateTest : public testing::TestWithParam<CertificateCase> {};

TEST_P(HostileCertificateTest, PresentsTheDeclaredCertificate) {
    HostileServer server(GetParam().scenario);
    RawClient client(server.port(), Transport::tls, server.caFile(), "localhost");
    ASSERT_TRUE(client.connected());
    EXPECT_EQ(client.verifyResult(), GetParam().verifyResult)
        << X509_verify_cert_error_string(client.verifyResult());
}

INSTANTIATE_TEST_SUITE_P(Scenarios, HostileCertificateTest,
                         testing::Values(CertificateCase{HostileScenario::hugeBody, X509_V_OK},
                                         CertificateCase{HostileScenario::expiredCertificate,
                                                         X509_V_ERR_CERT_HAS_EXPIRED},
                                         CertificateCase{HostileScenario::selfSignedCertificate,
                                                         X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT},
                                         CertificateCase{HostileScenario::wrongHostCertificate,
                                                         X509_V_ERR_HOSTNAME_MISMATCH}),
                         [](const auto& info) {
                             return std::string(toString(info.param.scenario));
                         });

struct HeadCase {
    HostileScenario scenario;
    std::string (*expected)(const HostileServer&);
};

void PrintTo(const HeadCase& c, std::ostream* out) {
    *out << c.scenario;
}

class HostileResponseTest : public testing::TestWithParam<HeadCase> {};

TEST_P(HostileResponseTest, AnswersWithTheDeclaredHead) {
    HostileServer server(GetParam().scenario);
    RawClient client(server.port(), Transport::tls, server.caFile());
    ASSERT_TRUE(client.send(getRequest("/api/v1/stat", authorization)));
    const auto head = client.readHead();
    ASSERT_TRUE(head);
    EXPECT_NE(head->find(GetParam().expected(server)), std::string::npos) << head->substr(0, 300);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].path, "/api/v1/stat");
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, HostileResponseTest,
    testing::Values(
        HeadCase{HostileScenario::hugeBody,
                 [](const HostileServer&) { return std::string("Content-Length: 67108864\r\n"); }},
        HeadCase{HostileScenario::gzipBomb,
                 [](const HostileServer&) { return std::string("Content-Encoding: gzip\r\n"); }},
        HeadCase{HostileScenario::tenThousandHeaders,
                 [](const HostileServer&) { return std::string("\r\nX-Filler-9997: filler\r\n"); }},
        HeadCase{HostileScenario::redirectToOtherOrigin,
                 [](const HostileServer& s) {
                     return "HTTP/1.1 302 Found\r\nLocation: " + s.redirectTarget() +
                            "/api/v1/stat\r\n";
                 }},
        HeadCase{HostileScenario::redirectToPlainHTTP,
                 [](const HostileServer& s) {
                     return "Location: http://127.0.0.1:" + s.redirectTarget().substr(17) +
                            "/api/v1/stat\r\n";
                 }}),
    [](const auto& info) { return std::string(toString(info.param.scenario)); });

TEST(HostileServerTest, RedirectTargetsRecordTheCredentialsTheyReceive) {
    for (auto scenario :
         {HostileScenario::redirectToOtherOrigin, HostileScenario::redirectToPlainHTTP}) {
        HostileServer server(scenario);
        const bool tls = server.redirectTarget().starts_with("https://");
        const int targetPort =
            std::stoi(server.redirectTarget().substr(server.redirectTarget().rfind(':') + 1));
        EXPECT_NE(targetPort, server.port());
        RawClient client(targetPort, tls ? Transport::tls : Transport::plain, server.caFile());
        ASSERT_TRUE(client.send(getRequest("/api/v1/stat", authorization)));
        const auto head = client.readHead();
        ASSERT_TRUE(head) << toString(scenario);
        EXPECT_TRUE(head->starts_with("HTTP/1.1 200 OK"));
        const auto received = server.redirectTargetRequests();
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].header("authorization"), "Basic ZGVtbzpxdWlsbGZlbg==");
        EXPECT_TRUE(server.requests().empty());
    }
}

TEST(HostileServerTest, DropMidBodySendsHalfOfWhatItDeclares) {
    HostileServer server(HostileScenario::dropMidBody);
    RawClient client(server.port(), Transport::tls, server.caFile());
    ASSERT_TRUE(client.send(getRequest("/api/v1/stat")));
    const auto head = client.readHead();
    ASSERT_TRUE(head);
    EXPECT_NE(head->find("Content-Length: 2048\r\n"), std::string::npos);
    EXPECT_EQ(client.readBody(HostileServer::declaredBodyBytes).size(),
              HostileServer::declaredBodyBytes / 2);
}

class HostileTeardownTest : public testing::TestWithParam<HostileScenario> {};

// The client stays connected and reads nothing: the server must still go away at once.
TEST_P(HostileTeardownTest, DestructionEndsAConnectionInProgress) {
    auto server = std::make_unique<HostileServer>(GetParam());
    RawClient client(server->port(), Transport::tls, server->caFile());
    ASSERT_TRUE(client.send(getRequest("/api/v1/stat")));
    ASSERT_TRUE(server->waitForRequests(1));
    server.reset();
    EXPECT_LT(client.readBody(HostileServer::hugeBodyBytes).size(), HostileServer::hugeBodyBytes);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, HostileTeardownTest,
                         testing::Values(HostileScenario::neverAnswer,
                                         HostileScenario::oneBytePerSecond,
                                         HostileScenario::hugeBody,
                                         HostileScenario::contentLengthNeverSent),
                         [](const auto& info) { return std::string(toString(info.param)); });

TEST(HostileServerTest, CertificateScenariosRefusePlainTransport) {
    EXPECT_THROW(HostileServer(HostileScenario::expiredCertificate, Transport::plain),
                 std::invalid_argument);
}

TEST(GzipBombTest, ServedBombFitsUnderAMebibyteAndInflatesFarBeyond) {
    const auto bomb = makeGzipBomb(HostileServer::gzipBombBytes);
    EXPECT_LE(bomb.bytes.size(), HostileServer::gzipBombBytes);
    EXPECT_LT(bomb.bytes.size(), std::size_t{1} << 20);
    EXPECT_GT(bomb.inflatedSize, std::uint64_t{500} << 20);
}

TEST(GzipBombTest, InflatesToItsDeclaredSizeWithAValidTrailer) {
    const auto bomb = makeGzipBomb(20'000);
    EXPECT_GT(bomb.inflatedSize, 500 * bomb.bytes.size());

    z_stream stream{};
    ASSERT_EQ(inflateInit2(&stream, 16 + 15), Z_OK);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bomb.bytes.data()));
    stream.avail_in = static_cast<uInt>(bomb.bytes.size());
    std::vector<unsigned char> out(1 << 20);
    std::uint64_t inflated = 0;
    bool allZero = true;
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        result = inflate(&stream, Z_NO_FLUSH);
        const std::size_t produced = out.size() - stream.avail_out;
        allZero = allZero &&
                  std::all_of(out.begin(), out.begin() + produced, [](auto b) { return b == 0; });
        inflated += produced;
    }
    inflateEnd(&stream);
    EXPECT_EQ(result, Z_STREAM_END); // zlib checks the CRC and length in the trailer
    EXPECT_EQ(inflated, bomb.inflatedSize);
    EXPECT_TRUE(allZero);
}

} // namespace
} // namespace trelvo::test
