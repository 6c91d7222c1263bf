#include "platform/net/ScopedCompletionCounter.h"
#include "platform/net/URLSession.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/servers/HostileServer.h"
#include "tests/support/servers/RunningDemoService.h"

#include <future>
#include <gtest/gtest.h>
#include <openssl/pem.h>

namespace platform::net {
namespace {

using trelvo::test::HostileScenario;
using trelvo::test::HostileServer;
using trelvo::test::ScopedEnv;
using Code = URLError::Code;
const char* const authorization = "Basic ZGVtbzpxdWlsbGZlbg==";

struct Outcome {
    std::optional<Data> data;
    std::optional<HTTPURLResponse> response;
    std::optional<URLError> error;
    bool onSessionQueue = false;
    std::size_t completions = 0;
    int code() const { return error ? error->errorCode() : 0; }
};

// Runs one task to its end, resuming it twice as a task runs once however often it is resumed.
// A second completion would be queued behind the first: the queue is drained before counting.
Outcome fetch(const URLSession& session, const std::string& url) {
    const ScopedCompletionCounter completions;
    const auto outcome = std::make_shared<Outcome>();
    const auto queue = session.delegateQueue();
    auto task = session.dataTask(URLRequest(*URL::string(url)), [outcome, queue](auto... result) {
        *outcome = {result..., queue->isCurrent()};
    });
    task.resume();
    task.resume();
    EXPECT_TRUE(completions.waitFor(1)) << "the task never completed";
    std::promise<void> drained;
    queue->async([&] { drained.set_value(); });
    drained.get_future().wait();
    outcome->completions = completions.count();
    return *outcome;
}

Outcome fetch(const std::string& url, double idle = 60, double whole = 60) {
    auto configuration = URLSessionConfiguration::defaultConfiguration();
    configuration.httpAdditionalHeaders = {{"Authorization", authorization}};
    configuration.timeoutIntervalForRequest = idle;
    configuration.timeoutIntervalForResource = whole;
    return fetch(URLSession(configuration), url);
}

class DemoService : public testing::Test {
protected:
    std::string url(const std::string& path) const { return service_.baseURL() + path; }
    trelvo::test::RunningDemoService service_;
    ScopedEnv trust_{"SSL_CERT_FILE", service_.caFile()};
};

// Every body and status as it came, each task resumed twice but run once, answered once on its
// session's queue; a session keeps its own copy of the configuration and a task never resumed
// sends nothing.
TEST_F(DemoService, OneGETWithTheSessionsHeadersAnsweredOnceWithBodyAndStatusAsTheyCame) {
    auto configuration = URLSessionConfiguration::defaultConfiguration();
    configuration.httpAdditionalHeaders = {{"Authorization", authorization}};
    const URLSession session(configuration);
    configuration.httpAdditionalHeaders.clear();
    session.dataTask(URLRequest(*URL::string(url("/never"))), {});
    for (auto [status, body, type] : {std::tuple<int, std::string, std::string>{
                                          200, R"({"year_result": 1500})", "application/json"},
                                      {500, R"({"yearResult": 1})", "application/json"},
                                      {401, "<html><body>Unauthorized</body></html>", "text/html"},
                                      {200, "", "application/json"},
                                      {404, std::string(1 << 20, 'x'), "text/plain"}}) {
        service_.respond("/canned", status, body, type);
        service_.clearRequests();
        const auto outcome = fetch(session, url("/canned"));
        ASSERT_TRUE(outcome.data) << status << ": an empty body is empty data, not missing data";
        EXPECT_EQ(std::string(asStringView(*outcome.data)), body);
        EXPECT_EQ(outcome.response->statusCode, status);
        EXPECT_TRUE(outcome.response->value("content-type")->starts_with(type));
        EXPECT_EQ(outcome.response->url.absoluteString(), url("/canned"));
        EXPECT_TRUE(outcome.completions == 1 && outcome.onSessionQueue);
        const auto requests = service_.requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method + " " + requests[0].path, "GET /canned");
        EXPECT_EQ(requests[0].headers.size(), 3u) << "Authorization, Host and Accept only";
        EXPECT_EQ(requests[0].header("Authorization"), authorization);
        EXPECT_EQ(requests[0].header("Accept"), "*/*");
        EXPECT_EQ(requests[0].header("Host"), "127.0.0.1:" + std::to_string(service_.port()));
    }
}

TEST_F(DemoService, TrustComesFromTheCAFileOrAHashedFolderAndNothingElse) {
    // A CA folder as `openssl rehash` leaves it: the authority under its subject hash.
    trelvo::test::TemporaryDirectory empty("ca-empty"), hashed("ca-hashed");
    FILE* in = std::fopen(service_.caFile().c_str(), "r");
    X509* ca = PEM_read_X509(in, nullptr, nullptr, nullptr);
    std::fclose(in);
    char name[16];
    std::snprintf(name, sizeof name, "%08lx.0", X509_subject_name_hash(ca));
    X509_free(ca);
    std::filesystem::copy_file(service_.caFile(), hashed.path() / name);
    using Env = std::optional<std::string>;
    for (auto [file, folder, code] :
         {std::tuple<Env, Env, std::optional<Code>>{std::nullopt, std::nullopt,
                                                    Code::serverCertificateUntrusted},
          {"/nonexistent/trelvo-ca.pem", std::nullopt, Code::secureConnectionFailed},
          {std::nullopt, empty.path().string(), Code::serverCertificateUntrusted},
          {std::nullopt, hashed.path().string(), std::nullopt}}) {
        ScopedEnv caFile("SSL_CERT_FILE", file), caFolder("SSL_CERT_DIR", folder);
        service_.clearRequests();
        const auto outcome = fetch(url("/api/v1/stat"));
        const bool trusted = !code;
        EXPECT_EQ(outcome.code(), trusted ? 0 : int(*code)) << file.value_or(folder.value_or("-"));
        EXPECT_EQ(service_.requests().size(), trusted ? 1u : 0u)
            << "no credentials reach an unverified peer";
        EXPECT_EQ(outcome.data.has_value(), trusted);
    }
}

TEST(URLSessionErrors, NothingLeavesUnencryptedAndFailuresNameTheURLWithoutSecrets) {
    const auto refused = fetch("https://demo:quillfen@127.0.0.1:1/x"); // nothing listens there
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->description(),
              "Error Domain=NSURLErrorDomain Code=-1004 \"Could not connect to the server.\" "
              "UserInfo={NSErrorFailingURLStringKey=https://127.0.0.1:1/x, "
              "NSLocalizedDescription=Could not connect to the server.}");
    EXPECT_FALSE(refused.response);
    EXPECT_EQ(refused.completions, 1u);
    for (auto [url, code] :
         {std::pair{"http://127.0.0.1:9/api/v1/stat", Code::secureConnectionRequired},
          {"ftp://127.0.0.1:9/file", Code::unsupportedURL},
          {"ldap://127.0.0.1:9/o=x", Code::unsupportedURL}}) {
        EXPECT_EQ(fetch(url).code(), int(code)) << url;
    }
}

TEST(HostilePeers, EachEndsInOneErrorWithoutDataNeverInAHang) {
    struct Case {
        HostileScenario scenario;
        Code code;
        double idle = 60, whole = 60;
    } const cases[] = {
        {HostileScenario::neverAnswer, Code::timedOut, 0.3, 2},
        {HostileScenario::contentLengthNeverSent, Code::timedOut, 0.3, 2},
        // Every byte counts as progress: only the limit on the whole task ends it.
        {HostileScenario::oneBytePerSecond, Code::timedOut, 60, 0.5},
        {HostileScenario::hugeBody, Code::dataLengthExceedsMaximum},
        {HostileScenario::dropMidBody, Code::networkConnectionLost},
        {HostileScenario::tenThousandHeaders, Code::badServerResponse},
        {HostileScenario::expiredCertificate, Code::serverCertificateUntrusted},
        {HostileScenario::selfSignedCertificate, Code::serverCertificateUntrusted},
        {HostileScenario::wrongHostCertificate, Code::serverCertificateUntrusted},
        {HostileScenario::redirectToPlainHTTP, Code::secureConnectionRequired},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(toString(c.scenario));
        HostileServer server(c.scenario);
        ScopedEnv trust("SSL_CERT_FILE", server.caFile());
        const auto outcome = fetch(server.baseURL() + "/api/v1/stat", c.idle, c.whole);
        ASSERT_EQ(outcome.code(), int(c.code));
        const bool redirected = c.scenario == HostileScenario::redirectToPlainHTTP;
        EXPECT_EQ(outcome.error->failingURLString,
                  (redirected ? server.redirectTarget() : server.baseURL()) + "/api/v1/stat");
        EXPECT_FALSE(outcome.data);
        EXPECT_EQ(outcome.completions, 1u);
        EXPECT_TRUE(server.redirectTargetRequests().empty());
    }
    // A TLS client meeting a server that never speaks: the handshake never completes.
    HostileServer silent(HostileScenario::neverAnswer, trelvo::test::Transport::plain);
    EXPECT_EQ(fetch("https" + silent.baseURL().substr(4) + "/x", 0.3, 2).code(),
              int(Code::timedOut));
}

// A compressed body is delivered as sent, never inflated; a redirect to another origin is
// followed without the credentials.
TEST(HostilePeers, ABombIsDeliveredAsSentAndARedirectAwayGetsNoCredentials) {
    HostileServer bomb(HostileScenario::gzipBomb);
    ScopedEnv trust("SSL_CERT_FILE", bomb.caFile());
    const auto inflated = fetch(bomb.baseURL() + "/api/v1/stat");
    ASSERT_TRUE(inflated.data) << inflated.code();
    EXPECT_LE(inflated.data->size(), HostileServer::gzipBombBytes + 64);
    EXPECT_EQ(inflated.response->value("Content-Encoding"), "gzip");
    EXPECT_FALSE(bomb.requests().at(0).header("Accept-Encoding"));
    HostileServer server(HostileScenario::redirectToOtherOrigin);
    const auto outcome = fetch(server.baseURL() + "/api/v1/stat");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].header("Authorization"), authorization);
    const auto followed = server.redirectTargetRequests();
    ASSERT_EQ(followed.size(), 1u);
    EXPECT_EQ(followed[0].path, "/api/v1/stat");
    EXPECT_FALSE(followed[0].header("Authorization"));
    EXPECT_EQ(outcome.response->url.absoluteString(), server.redirectTarget() + "/api/v1/stat");
}

} // namespace
} // namespace platform::net
