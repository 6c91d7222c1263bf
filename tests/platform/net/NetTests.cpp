#include "platform/net/HeaderLines.h"
#include "platform/net/RedirectPolicy.h"
#include "platform/net/TransportEnvironment.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/TestFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace platform::net {
namespace {

using testing::ElementsAre;
using Code = URLError::Code;

TEST(URL, AbsoluteURLsAreSplitIntoPartsAndAnythingElseIsRefused) {
    for (auto [text, expected] :
         {std::pair{"https://127.0.0.1:8443/api/v1/stat", "https 127.0.0.1 8443 /api/v1/stat "},
          {"https://example.org", "https example.org - / "},
          {"HTTPS://Example.org/a?b=c", "https Example.org - /a b=c"},
          {"https://[::1]:9/x", "https [::1] 9 /x "},
          {"http://localhost/", "http localhost - / "},
          {"ftp://files.example/readme", "ftp files.example - /readme "}}) {
        const auto url = URL::string(text);
        ASSERT_TRUE(url) << text;
        EXPECT_EQ(url->scheme() + " " + url->host() + " " +
                      (url->port() ? std::to_string(*url->port()) : "-") + " " + url->path() + " " +
                      url->query().value_or(""),
                  expected);
        EXPECT_EQ(url->absoluteString(), text);
    }
    for (std::string_view text : std::initializer_list<std::string_view>{
             "", "/api/v1/stat", "localhost:8443", "https://", "https://exa mple.org/",
             "https://host/a\r\nX: y", "https://host:99999/", "not a url",
             std::string_view("https://a.example/\0evil", 23)}) {
        EXPECT_FALSE(URL::string(text)) << testing::PrintToString(std::string(text));
    }
    const auto secret = URL::string("https://demo:quillfen@a.example/api/v1/stat");
    EXPECT_TRUE(secret->hasUserInfo());
    EXPECT_EQ(secret->redactedString(), "https://a.example/api/v1/stat");
    EXPECT_EQ(URL::string("https://a.example/x")->redactedString(), "https://a.example/x");
}

TEST(URLError, DescriptionsReadAsThePlatformsWordForWord) {
    for (auto [code, text] : std::initializer_list<std::pair<Code, const char*>>{
             {Code::unknown, "An unknown error occurred."},
             {Code::badURL, "bad URL"},
             {Code::timedOut, "The request timed out."},
             {Code::unsupportedURL, "unsupported URL"},
             {Code::cannotFindHost, "A server with the specified hostname could not be found."},
             {Code::cannotConnectToHost, "Could not connect to the server."},
             {Code::networkConnectionLost, "The network connection was lost."},
             {Code::httpTooManyRedirects, "too many HTTP redirects"},
             {Code::badServerResponse, "The server sent a response that could not be read."},
             {Code::secureConnectionRequired,
              "The resource could not be loaded because a secure connection is required."},
             {Code::dataLengthExceedsMaximum, "resource exceeds maximum size"},
             {Code::secureConnectionFailed,
              "An SSL error has occurred and a secure connection to the server cannot be made."},
             {Code::serverCertificateUntrusted,
              "The certificate for this server is invalid. You might be connecting to a server "
              "that is pretending to be \u201c127.0.0.1\u201d which could put your confidential "
              "information at risk."}}) {
        EXPECT_EQ((URLError{code, "https://127.0.0.1:9/x"}.localizedDescription()), text);
    }
    EXPECT_EQ((URLError{Code::timedOut, ""}.description()),
              "Error Domain=NSURLErrorDomain Code=-1001 \"The request timed out.\" "
              "UserInfo={NSLocalizedDescription=The request timed out.}");
}

TEST(RedirectPolicy, FollowedOnlyToHTTPSAndOnlyAFewTimes) {
    const auto current = *URL::string("https://a.example:8443/api/v1/stat");
    const int most = RedirectPolicy::maximumRedirects;
    struct Case {
        int status;
        const char* method;
        std::optional<std::string> location;
        int redirectsSoFar;
        const char* expected;
    } const cases[] = {
        {301, "GET", "/moved", 0, "GET https://a.example:8443/moved"},
        {302, "GET", "next", 0, "GET https://a.example:8443/api/v1/next"},
        {302, "GET", "https://b.example/x", 0, "GET https://b.example/x"},
        {302, "GET", "//b.example/y", 0, "GET https://b.example/y"},
        {303, "POST", "/see", 0, "GET https://a.example:8443/see"},
        {302, "POST", "/p", 0, "GET https://a.example:8443/p"},
        {307, "POST", "/t", 0, "POST https://a.example:8443/t"},
        {308, "PUT", "/t", 0, "PUT https://a.example:8443/t"},
        {303, "HEAD", "/h", 0, "HEAD https://a.example:8443/h"},
        {302, "GET", "/again", most - 1, "GET https://a.example:8443/again"},
        {200, "GET", "/ignored", 0, "deliver"},
        {304, "GET", "/x", 0, "deliver"},
        {300, "GET", "/x", 0, "deliver"},
        {302, "GET", std::nullopt, 0, "deliver"},
        {302, "GET", "", 0, "deliver"},
        {301, "GET", "http://[bad", 0, "deliver"},
        {500, "GET", "/x", 0, "deliver"},
        {302, "GET", "http://a.example:8443/api/v1/stat", 0,
         "-1022 http://a.example:8443/api/v1/stat"},
        {302, "GET", "http://u:secret@a.example/", 0, "-1022 http://a.example/"},
        {302, "GET", "ftp://a.example/file", 0, "-1002 ftp://a.example/file"},
        {302, "GET", "/again", most, "-1007 https://a.example:8443/api/v1/stat"},
    };
    for (const auto& c : cases) {
        const auto decision =
            RedirectPolicy::decide(current, c.method, c.status, c.location, c.redirectsSoFar);
        const auto* follow = std::get_if<RedirectPolicy::Follow>(&decision);
        const auto* error = std::get_if<URLError>(&decision);
        EXPECT_EQ(follow  ? follow->method + " " + follow->url.absoluteString()
                  : error ? std::to_string(error->errorCode()) + " " + error->failingURLString
                          : "deliver",
                  c.expected)
            << c.status << " " << c.location.value_or("(none)");
    }
    // Credentials go only where the task started: the same scheme, host and port.
    for (auto [hop, original, carries] :
         {std::tuple{"https://a.example/x", "https://a.example:443/y", true},
          {"https://A.EXAMPLE:8443/", "https://a.example:8443/", true},
          {"https://a.example/", "https://a.example:8443/", false},
          {"https://a.example/", "http://a.example/", false},
          {"https://evil.example/", "https://a.example/", false},
          {"https://127.0.0.1:1000/", "https://localhost:1000/", false}}) {
        EXPECT_EQ(RedirectPolicy::carriesCredentials(*URL::string(hop), *URL::string(original)),
                  carries)
            << hop << " from " << original;
    }
}

TEST(HeaderLines, OnlyTheConfigurationsHeadersAndEachOneWhole) {
    EXPECT_THAT(
        headerLines({{"Authorization", "Basic ZGVtbzpxdWlsbGZlbg=="}, {"X-Empty", ""}}, true),
        ElementsAre("Authorization: Basic ZGVtbzpxdWlsbGZlbg==", "X-Empty;", "Expect:"));
    EXPECT_THAT(
        headerLines({{"Authorization", "a"}, {"authorization", "b"}, {"X-Kept", "1"}}, false),
        ElementsAre("X-Kept: 1", "Expect:"))
        << "no credentials for another origin";
    using H = std::pair<std::string, std::string>;
    for (const auto& [name, value] :
         {H{"X-A", "1\r\nAuthorization: Basic stolen"}, H{"X-A", "1\nX-B: 2"},
          H{"X-A", {"a\0b", 3}}, H{"X-A: injected", "1"}, H{"X A", "1"}, H{"", "1"},
          H{"X-A\r\n", "1"}}) {
        EXPECT_THAT(headerLines({{name, value}}, true), ElementsAre("Expect:"))
            << testing::PrintToString(name + ": " + value);
    }
}

TEST(TransportEnvironment, ACAFolderCountsOnlyWithSubjectHashLinks) {
    using N = std::pair<const char*, bool>;
    for (auto [name, hashed] :
         {N{"002c0b4f.0", true}, N{"DEADBEEF.12", true}, N{"002c0b4f.pem", false},
          N{"002c0b4f.", false}, N{"002c0b4g.0", false}, N{"02c0b4f.0", false},
          N{"ca-certificates.crt", false}}) {
        trelvo::test::TemporaryDirectory folder("ca-folder");
        trelvo::test::writeFile(folder.path() / name, "");
        EXPECT_EQ(isHashedCAFolder(folder.path()), hashed) << name;
    }
    EXPECT_FALSE(isHashedCAFolder("/nonexistent/trelvo-certs"));
}

} // namespace
} // namespace platform::net
