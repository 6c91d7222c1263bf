#include "platform/net/TransportEnvironment.h"
#include "platform/net/URLSession.h"
#include "tests/platform/net/FetchSupport.h"
#include "tests/support/servers/RunningDemoService.h"
#include "tests/support/ScopedEnv.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::net {
namespace {

using test::fetch;
using test::text;
using trelvo::test::RunningDemoService;
using trelvo::test::ScopedEnv;
using Code = URLError::Code;

class URLSessionTest : public testing::Test {
protected:
    std::string url(const std::string& path) const { return service_.baseURL() + path; }
    URLSessionConfiguration authorized() const {
        auto configuration = URLSessionConfiguration::defaultConfiguration();
        configuration.httpAdditionalHeaders = {{"Authorization", "Basic ZGVtbzpxdWlsbGZlbg=="}};
        return configuration;
    }

    RunningDemoService service_;
    ScopedEnv trust_{"SSL_CERT_FILE", service_.caFile()};
};

std::vector<std::string> lowercaseNames(const trelvo::demo::RecordedRequest& request) {
    std::vector<std::string> names;
    for (auto [name, value] : request.headers) {
        std::ranges::transform(name, name.begin(), [](unsigned char c) { return std::tolower(c); });
        names.push_back(name);
    }
    std::ranges::sort(names);
    return names;
}

TEST_F(URLSessionTest, SendsOneGetWithOnlyTheConfigurationsHeadersBesideHostAndAccept) {
    auto outcome = fetch(authorized(), url("/api/v1/stat"));
    ASSERT_FALSE(outcome.error) << outcome.error->description();

    auto requests = service_.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/api/v1/stat");
    EXPECT_THAT(lowercaseNames(requests[0]),
                testing::ElementsAre("accept", "authorization", "host"));
    EXPECT_EQ(requests[0].header("Authorization"), "Basic ZGVtbzpxdWlsbGZlbg==");
    EXPECT_EQ(requests[0].header("Accept"), "*/*");
    EXPECT_EQ(requests[0].header("Host"), "127.0.0.1:" + std::to_string(service_.port()));
}

TEST_F(URLSessionTest, CompletesOnceOnTheSessionQueueNotTheCallingThread) {
    auto outcome = fetch(authorized(), url("/api/v1/stat"));
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_TRUE(outcome.onSessionQueue);
    EXPECT_NE(outcome.thread, std::this_thread::get_id());
}

struct AnswerCase {
    int status;
    std::string body;
    std::string contentType;
};

void PrintTo(const AnswerCase& c, std::ostream* out) {
    *out << c.status << " " << c.contentType;
}

class URLSessionAnswerTest : public URLSessionTest,
                             public testing::WithParamInterface<AnswerCase> {};

TEST_P(URLSessionAnswerTest, DeliversBodyAndStatusAsTheyCame) {
    const auto& c = GetParam();
    service_.respond("/canned", c.status, c.body, c.contentType);
    auto outcome = fetch(authorized(), url("/canned"));
    ASSERT_FALSE(outcome.error) << outcome.error->description();
    ASSERT_TRUE(outcome.data); // an empty body is empty data, not missing data
    EXPECT_EQ(text(outcome.data), c.body);
    ASSERT_TRUE(outcome.response);
    EXPECT_EQ(outcome.response->statusCode, c.status);
    EXPECT_EQ(outcome.response->value("content-type").value_or("").rfind(c.contentType, 0), 0u);
    EXPECT_EQ(outcome.response->url.absoluteString(), url("/canned"));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, URLSessionAnswerTest,
    testing::Values(AnswerCase{200, R"({"year_result": 1500})", "application/json"},
                    AnswerCase{500, R"({"yearResult": 1})", "application/json"},
                    AnswerCase{401, "<html><body>Unauthorized</body></html>", "text/html"},
                    AnswerCase{200, "", "application/json"},
                    AnswerCase{404, std::string(1 << 20, 'x'), "text/plain"}));

TEST_F(URLSessionTest, KeepsItsOwnCopyOfTheConfiguration) {
    auto configuration = authorized();
    URLSession session(configuration);
    configuration.httpAdditionalHeaders.clear();
    EXPECT_EQ(session.configuration().httpAdditionalHeaders.size(), 1u);
    auto outcome = fetch(session, *URL::string(url("/api/v1/stat")));
    ASSERT_EQ(service_.requests().size(), 1u);
    EXPECT_TRUE(service_.requests()[0].header("Authorization"));
}

TEST_F(URLSessionTest, TwoTasksSendTwoRequests) {
    URLSession session(authorized());
    fetch(session, *URL::string(url("/api/v1/stat")));
    fetch(session, *URL::string(url("/api/v1/stat")));
    EXPECT_EQ(service_.requests().size(), 2u);
}

TEST_F(URLSessionTest, ATaskNeverResumedSendsNothing) {
    URLSession session(authorized());
    bool called = false;
    session.dataTask(URLRequest(*URL::string(url("/api/v1/stat"))),
                     [&](auto, auto, auto) { called = true; });
    fetch(session, *URL::string(url("/api/v1/appLatestVersion"))); // let the loop run once
    EXPECT_FALSE(called);
    EXPECT_EQ(service_.requests().size(), 1u);
}

TEST_F(URLSessionTest, ResumingTwiceRunsTheTaskOnce) {
    URLSession session(authorized());
    std::atomic<int> calls = 0;
    std::promise<void> first;
    auto task =
        session.dataTask(URLRequest(*URL::string(url("/api/v1/stat"))), [&](auto, auto, auto) {
            if (calls++ == 0) {
                first.set_value();
            }
        });
    task.resume();
    task.resume();
    first.get_future().wait();
    fetch(session, *URL::string(url("/api/v1/appLatestVersion")));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(service_.requests().size(), 2u);
}

TEST_F(URLSessionTest, UntrustedWithoutTheTestAuthority) {
    ScopedEnv systemStoreOnly("SSL_CERT_FILE", std::nullopt);
    auto outcome = fetch(authorized(), url("/api/v1/stat"));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, Code::serverCertificateUntrusted);
    EXPECT_EQ(outcome.error->failingURLString, url("/api/v1/stat"));
    EXPECT_FALSE(outcome.data);
    EXPECT_TRUE(service_.requests().empty()); // no credentials reached an unverified peer
}

TEST_F(URLSessionTest, MissingCertificateFileIsASecureConnectionFailure) {
    ScopedEnv missing("SSL_CERT_FILE", "/nonexistent/trelvo-ca.pem");
    auto outcome = fetch(authorized(), url("/api/v1/stat"));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, Code::secureConnectionFailed);
}

// A CA folder as `openssl rehash` leaves it, holding `ca` (or nothing) under its subject hash.
std::filesystem::path hashedFolderWith(const std::optional<std::filesystem::path>& ca) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("trelvo-ca-folder-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    if (ca) {
        FILE* in = std::fopen(ca->c_str(), "r");
        X509* certificate = in ? PEM_read_X509(in, nullptr, nullptr, nullptr) : nullptr;
        if (in) {
            std::fclose(in);
        }
        char name[16];
        std::snprintf(name, sizeof name, "%08lx.0",
                      certificate ? X509_subject_name_hash(certificate) : 0ul);
        X509_free(certificate);
        std::filesystem::copy_file(*ca, folder / name);
    }
    return folder;
}

struct FolderCase {
    bool holdsTheAuthority;
    bool trusted;
};

class TrustThroughAFolder : public URLSessionTest,
                            public testing::WithParamInterface<FolderCase> {};

// A hashed folder is read a certificate at a time: the system's, or SSL_CERT_DIR's.
TEST_P(TrustThroughAFolder, VerifiesAgainstWhatTheFolderHolds) {
    const auto folder = hashedFolderWith(
        GetParam().holdsTheAuthority ? std::optional(std::filesystem::path(service_.caFile()))
                                     : std::nullopt);
    ScopedEnv noFile("SSL_CERT_FILE", std::nullopt);
    ScopedEnv directory("SSL_CERT_DIR", folder.string());
    auto outcome = fetch(authorized(), url("/api/v1/stat"));
    if (GetParam().trusted) {
        EXPECT_FALSE(outcome.error) << outcome.error->description();
        EXPECT_EQ(service_.requests().size(), 1u);
    } else {
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->code, Code::serverCertificateUntrusted);
        EXPECT_TRUE(service_.requests().empty());
    }
    std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Folders, TrustThroughAFolder,
                         testing::Values(FolderCase{true, true}, FolderCase{false, false}));

struct HashedNameCase {
    const char* name;
    bool hashed;
};

class CAFolderNames : public testing::TestWithParam<HashedNameCase> {};

TEST_P(CAFolderNames, CountOnlySubjectHashLinks) {
    const auto folder = hashedFolderWith(std::nullopt);
    std::ofstream(folder / GetParam().name) << "";
    EXPECT_EQ(isHashedCAFolder(folder), GetParam().hashed);
    std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(
    Names, CAFolderNames,
    testing::Values(HashedNameCase{"002c0b4f.0", true}, HashedNameCase{"DEADBEEF.12", true},
                    HashedNameCase{"002c0b4f.pem", false}, HashedNameCase{"002c0b4f.", false},
                    HashedNameCase{"002c0b4g.0", false}, HashedNameCase{"02c0b4f.0", false},
                    HashedNameCase{"ca-certificates.crt", false}));

TEST(CAFolder, MissingIsNotHashed) {
    EXPECT_FALSE(isHashedCAFolder("/nonexistent/trelvo-certs"));
}

int closedLoopbackPort() {
    int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(socket); // bound once, never listened on: connecting is refused
    return ntohs(address.sin_port);
}

TEST(URLSessionErrorsTest, RefusedConnectionCannotConnect) {
    auto target = "https://127.0.0.1:" + std::to_string(closedLoopbackPort()) + "/api/v1/stat";
    auto outcome = fetch(URLSessionConfiguration::defaultConfiguration(), target);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, Code::cannotConnectToHost);
    EXPECT_EQ(outcome.error->description(),
              "Error Domain=NSURLErrorDomain Code=-1004 \"Could not connect to the server.\" "
              "UserInfo={NSErrorFailingURLStringKey=" +
                  target + ", NSLocalizedDescription=Could not connect to the server.}");
    EXPECT_FALSE(outcome.response);
    EXPECT_EQ(outcome.calls, 1);
}

struct RefusedSchemeCase {
    const char* url;
    Code code;
};

void PrintTo(const RefusedSchemeCase& c, std::ostream* out) {
    *out << c.url;
}

class URLSessionSchemeTest : public testing::TestWithParam<RefusedSchemeCase> {};

TEST_P(URLSessionSchemeTest, NeverLeavesTheMachine) {
    auto outcome = fetch(URLSessionConfiguration::defaultConfiguration(), GetParam().url);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, URLSessionSchemeTest,
    testing::Values(RefusedSchemeCase{"http://127.0.0.1:9/api/v1/stat",
                                      Code::secureConnectionRequired},
                    RefusedSchemeCase{"ftp://127.0.0.1:9/file", Code::unsupportedURL},
                    RefusedSchemeCase{"ldap://127.0.0.1:9/o=x", Code::unsupportedURL}));

TEST(URLSessionCredentialsTest, FailingURLNeverShowsUserInfo) {
    auto target = "https://demo:quillfen@127.0.0.1:" + std::to_string(closedLoopbackPort()) + "/x";
    auto outcome = fetch(URLSessionConfiguration::defaultConfiguration(), target);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->description().find("quillfen"), std::string::npos);
}

} // namespace
} // namespace platform::net
