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

TEST(HostilePeers, PresentTheDeclaredCertificateHeadBodyAndRedirect) {
    const struct {
        HostileScenario scenario;
        long verified;
        std::string header, value; // "@" stands for the redirect target
    } cases[] = {
        {hugeBody, X509_V_OK, "Content-Length", "67108864"},
        {dropMidBody, X509_V_OK, "Content-Length", "2048"}, // and stops half-way through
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
        std::size_t received = 0;
        const auto result = client.Get(
            "/api/v1/stat", {{"Authorization", authorization}},
            [&](const httplib::Response& r) { return head = r, c.scenario == dropMidBody; },
            [&](const char*, std::size_t size) { return received += size, true; });
        EXPECT_EQ(client.get_openssl_verify_result(), c.verified);
        if (c.header.empty()) {
            EXPECT_EQ(result.error(), httplib::Error::SSLServerVerification);
            continue;
        }
        const bool redirect = c.value.starts_with('@');
        EXPECT_EQ(head.get_header_value(c.header),
                  redirect ? server.redirectTarget() + c.value.substr(1) : c.value);
        EXPECT_FALSE(result) << "cut short: by the peer, or by us once the head is in";
        EXPECT_EQ(received, c.scenario == dropMidBody ? 1024u : 0u);
        if (redirect) { // to another origin, which records the credentials it gets
            EXPECT_EQ(server.redirectTarget().starts_with("https://"),
                      c.scenario == redirectToOtherOrigin);
            httplib::Client target(server.redirectTarget());
            target.set_ca_cert_path(server.caFile().c_str());
            const auto followed = target.Get("/api/v1/stat", {{"Authorization", authorization}});
            EXPECT_EQ(followed ? followed->status : 0, 200) << httplib::to_string(followed.error());
            ASSERT_EQ(server.redirectTargetRequests().size(), 1u);
            EXPECT_EQ(server.redirectTargetRequests()[0].header("Authorization"), authorization);
        }
        ASSERT_EQ(server.requests().size(), 1u) << "the target is not the peer itself";
        EXPECT_EQ(server.requests()[0].header("Authorization"), authorization);
    }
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
