#include "core/Repository/ResultsRepository.h"
#include "platform/foundation/LinePrinter.h"
#include "platform/net/ScopedCompletionCounter.h"
#include "tests/support/servers/DemoServiceFixture.h"

#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

using trelvo::test::ScopedEnv;
using Lines = std::vector<std::string>;

const ResultsModel demo{1500, 3000, 100, 250};

// What fetches handed back and wrote, once those that were sent are over.
struct Fetched {
    std::vector<ResultsModel> models;
    Lines lines;
};

Fetched fetch(int fetches = 1, bool sent = true) {
    platform::foundation::ScopedLineCapture output;
    platform::net::ScopedCompletionCounter completions;
    Fetched fetched;
    std::mutex lock;
    for (int i = 0; i < fetches; ++i) {
        ResultsRepository::fetchResutls([&, caller = std::this_thread::get_id()](ResultsModel m) {
            EXPECT_NE(std::this_thread::get_id(), caller) << "called back on the session's queue";
            std::lock_guard guard(lock);
            fetched.models.push_back(m);
        });
    }
    EXPECT_TRUE(completions.waitFor(sent ? fetches : 0)) << "a fetch never ended";
    fetched.lines = output.lines();
    return fetched;
}

class ResultsRepositoryTest : public trelvo::test::DemoServiceFixture {};

// Every fetch is one GET of the stat path with the Authorization added. The status is never
// looked at: a body that decodes is the answer, any other body the decoder's line.
TEST_F(ResultsRepositoryTest, EachFetchIsOneAuthorizedGetAndItsBodyDecidesTheAnswer) {
    const auto twice = fetch(2);
    ScopedEnv slash("TRELVO_SERVICE_URL", service().baseURL() + "/");
    service().respond(
        "/api/v1/stat", 500,
        R"({"year_result": 1500, "year_plan": 3000, "month_result": 100, "month_plan": 250})");
    const auto failing = fetch();
    service().respond("/api/v1/stat", 401, "[1500, 3000, 100, 250]");
    const auto unauthorized = fetch();

    EXPECT_EQ(twice.models, (std::vector{demo, demo}));
    EXPECT_EQ(twice.lines, Lines{});
    EXPECT_EQ(failing.models, std::vector{demo});
    EXPECT_TRUE(unauthorized.models.empty());
    EXPECT_EQ(unauthorized.lines,
              Lines{R"(typeMismatch(Swift.Dictionary<Swift.String, Any>, Swift.DecodingError.)"
                    R"(Context(codingPath: [], debugDescription: "Expected to decode Dictionary<)"
                    R"(String, Any> but found an array instead.", underlyingError: nil)))"});
    const auto requests = service().requests();
    ASSERT_EQ(requests.size(), 4u);
    for (const auto& request : requests) {
        EXPECT_EQ(request.method + " " + request.path, "GET /api/v1/stat");
        EXPECT_EQ(request.header("Authorization"), "Basic ZGVtbzpxdWlsbGZlbg==");
        EXPECT_EQ(request.headers.size(), 3u) << "Host and Accept beside it, nothing else";
    }
}

// A transport or origin failure is one line and no callback; the service hears nothing.
TEST_F(ResultsRepositoryTest, AFailedFetchWritesTheErrorsWholeLine) {
    const auto line = [](int code, const std::string& text, const std::string& url) {
        return "Error: Optional(Error Domain=NSURLErrorDomain Code=" + std::to_string(code) +
               " \"" + text + "\" UserInfo={NSErrorFailingURLStringKey=" + url +
               ", NSLocalizedDescription=" + text + "})";
    };
    const struct {
        std::string origin; // empty: this service, its certificate not trusted
        int code;
        std::string text, url;
        bool sent = false;
    } cases[] = {
        {"https://127.0.0.1:1", -1004, "Could not connect to the server.",
         "https://127.0.0.1:1/api/v1/stat", true},
        {"", -1202,
         "The certificate for this server is invalid. You might be connecting to a server that "
         "is pretending to be \u201c127.0.0.1\u201d which could put your confidential "
         "information at risk.",
         service().baseURL() + "/api/v1/stat", true},
        {"not a url", -1000, "bad URL", "not a url"},
        {"ftp://127.0.0.1", -1002, "unsupported URL", "ftp://127.0.0.1"},
        {"http://127.0.0.1:8443", -1022,
         "The resource could not be loaded because a secure connection is required.",
         "http://127.0.0.1:8443"},
        {"https://127.0.0.1:8443/api", -1000, "bad URL", "https://127.0.0.1:8443/api"},
        {"https://127.0.0.1:8443/?x=1", -1000, "bad URL", "https://127.0.0.1:8443/?x=1"},
        {"https://127.0.0.1:8443/#f", -1000, "bad URL", "https://127.0.0.1:8443/#f"},
        // A password written into the origin is never repeated.
        {"https://demo:quillfen@127.0.0.1:8443", -1000, "bad URL", "https://127.0.0.1:8443/"},
        {"https://demo:quillfen@bad host", -1000, "bad URL", "https://bad host"},
    };
    for (const auto& c : cases) {
        ScopedEnv origin("TRELVO_SERVICE_URL", c.origin.empty() ? service().baseURL() : c.origin);
        ScopedEnv trust("SSL_CERT_FILE",
                        c.origin.empty() ? std::nullopt : std::optional(service().caFile()));
        const auto fetched = fetch(1, c.sent);
        EXPECT_EQ(fetched.lines, Lines{line(c.code, c.text, c.url)}) << c.origin;
        EXPECT_TRUE(fetched.models.empty()) << c.origin;
    }
    EXPECT_TRUE(service().requests().empty());
}

} // namespace
