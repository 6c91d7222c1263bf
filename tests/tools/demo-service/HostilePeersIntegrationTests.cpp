// The hostile peers the client suites are tried against misbehave exactly as they declare;
// otherwise a client test that expects an error could pass against a harmless peer.
#include "tests/support/servers/GzipBomb.h"
#include "tests/support/servers/HostileServer.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/x509_vfy.h>
#include <zlib.h>

namespace trelvo::test {
namespace {

using enum HostileScenario;
constexpr auto authorization = "Basic ZGVtbzpxdWlsbGZlbg==";

TEST(HostilePeers, PresentTheDeclaredCertificateAndHead) {
    struct Case {
        HostileScenario scenario;
        long verified;
        std::string header, value; // "@" stands for the redirect target
    };
    const Case cases[] = {
        {hugeBody, X509_V_OK, "Content-Length", "67108864"},
        {gzipBomb, X509_V_OK, "Content-Encoding", "gzip"},
        {tenThousandHeaders, X509_V_OK, "X-Filler-9997", "filler"},
        {redirectToOtherOrigin, X509_V_OK, "Location", "@/api/v1/stat"},
        {redirectToPlainHTTP, X509_V_OK, "Location", "@/api/v1/stat"},
        {expiredCertificate, X509_V_ERR_CERT_HAS_EXPIRED, "", ""},
        {selfSignedCertificate, X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT, "", ""},
        {wrongHostCertificate, X509_V_OK, "", ""}, // a sound chain, for another name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(toString(c.scenario));
        HostileServer server(c.scenario);
        httplib::SSLClient client("127.0.0.1", server.port());
        client.set_ca_cert_path(server.caFile().c_str());
        client.enable_server_certificate_verification(true);
        httplib::Response head;
        const auto result = client.Get(
            "/api/v1/stat", {{"Authorization", authorization}},
            [&](const httplib::Response& r) { return head = r, false; }, // the head is enough
            [](const char*, std::size_t) { return true; });
        EXPECT_EQ(client.get_openssl_verify_result(), c.verified);
        if (c.header.empty()) {
            EXPECT_EQ(result.error(), httplib::Error::SSLServerVerification);
            continue;
        }
        auto value = c.value;
        if (value.starts_with('@')) {
            value.replace(0, 1, server.redirectTarget());
        }
        EXPECT_EQ(head.get_header_value(c.header), value);
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_EQ(server.requests()[0].header("Authorization"), authorization);
    }
}

TEST(HostilePeers, RedirectTargetsAreAnotherOriginThatRecordsTheCredentialsItGets) {
    for (auto scenario : {redirectToOtherOrigin, redirectToPlainHTTP}) {
        SCOPED_TRACE(toString(scenario));
        HostileServer server(scenario);
        EXPECT_EQ(server.redirectTarget().starts_with("https://"),
                  scenario == redirectToOtherOrigin);
        httplib::Client client(server.redirectTarget());
        client.set_ca_cert_path(server.caFile().c_str());
        const auto result = client.Get("/api/v1/stat", {{"Authorization", authorization}});
        ASSERT_TRUE(result) << httplib::to_string(result.error());
        EXPECT_EQ(result->status, 200);
        ASSERT_EQ(server.redirectTargetRequests().size(), 1u);
        EXPECT_EQ(server.redirectTargetRequests()[0].header("Authorization"), authorization);
        EXPECT_TRUE(server.requests().empty());
    }
}

TEST(HostilePeers, ACutBodyStopsHalfWayThroughWhatItDeclares) {
    HostileServer server(dropMidBody);
    httplib::SSLClient client("127.0.0.1", server.port());
    client.set_ca_cert_path(server.caFile().c_str());
    std::string declared;
    std::size_t received = 0;
    const auto result = client.Get(
        "/api/v1/stat",
        [&](const httplib::Response& r) {
            return declared = r.get_header_value("Content-Length"), true;
        },
        [&](const char*, std::size_t size) { return received += size, true; });
    EXPECT_FALSE(result);
    EXPECT_EQ(declared, "2048");
    EXPECT_EQ(received, 1024u);
}

TEST(HostilePeers, TheGzipBombIsSmallAndInflatesToZerosPastAnyBodyCap) {
    const auto served = makeGzipBomb(HostileServer::gzipBombBytes);
    EXPECT_LE(served.bytes.size(), HostileServer::gzipBombBytes);
    EXPECT_GT(served.inflatedSize, std::uint64_t{500} << 20);
    // A smaller one of the same make, inflated in full: its size is what it claims.
    const auto bomb = makeGzipBomb(20'000);
    z_stream stream{};
    ASSERT_EQ(inflateInit2(&stream, 16 + 15), Z_OK);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bomb.bytes.data()));
    stream.avail_in = static_cast<uInt>(bomb.bytes.size());
    std::vector<unsigned char> out(1 << 20);
    std::uint64_t inflated = 0, nonZero = 0;
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        status = inflate(&stream, Z_NO_FLUSH);
        const auto produced = out.size() - stream.avail_out;
        nonZero += std::count_if(out.begin(), out.begin() + produced, [](auto b) { return b; });
        inflated += produced;
    }
    inflateEnd(&stream);
    EXPECT_EQ(status, Z_STREAM_END) << "its trailer's length and CRC hold";
    EXPECT_EQ(inflated, bomb.inflatedSize);
    EXPECT_GT(inflated, 500 * bomb.bytes.size());
    EXPECT_EQ(nonZero, 0u);
}

} // namespace
} // namespace trelvo::test
