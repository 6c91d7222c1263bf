#include "platform/net/URL.h"

#include <gtest/gtest.h>

namespace platform::net {
namespace {

struct ParseCase {
    const char* text;
    const char* scheme;
    const char* host;
    std::optional<int> port;
    const char* path;
    std::optional<std::string> query;
};

void PrintTo(const ParseCase& c, std::ostream* out) {
    *out << c.text;
}

class URLParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(URLParseTest, SplitsIntoParts) {
    const auto& c = GetParam();
    auto url = URL::string(c.text);
    ASSERT_TRUE(url) << c.text;
    EXPECT_EQ(url->absoluteString(), c.text);
    EXPECT_EQ(url->scheme(), c.scheme);
    EXPECT_EQ(url->host(), c.host);
    EXPECT_EQ(url->port(), c.port);
    EXPECT_EQ(url->path(), c.path);
    EXPECT_EQ(url->query(), c.query);
}

INSTANTIATE_TEST_SUITE_P(
    Absolute, URLParseTest,
    testing::Values(
        ParseCase{"https://127.0.0.1:8443/api/v1/stat", "https", "127.0.0.1", 8443, "/api/v1/stat",
                  std::nullopt},
        ParseCase{"https://example.org", "https", "example.org", std::nullopt, "/", std::nullopt},
        ParseCase{"HTTPS://Example.org/a?b=c", "https", "Example.org", std::nullopt, "/a",
                  std::string("b=c")},
        ParseCase{"https://[::1]:9/x", "https", "[::1]", 9, "/x", std::nullopt},
        ParseCase{"http://localhost/", "http", "localhost", std::nullopt, "/", std::nullopt},
        ParseCase{"ftp://files.example/readme", "ftp", "files.example", std::nullopt, "/readme",
                  std::nullopt}));

class URLRejectTest : public testing::TestWithParam<const char*> {};

TEST_P(URLRejectTest, GivesNothing) {
    EXPECT_FALSE(URL::string(GetParam())) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(NotAbsolute, URLRejectTest,
                         testing::Values("", "/api/v1/stat", "localhost:8443", "https://",
                                         "https://exa mple.org/", "https://host/a\r\nX: y",
                                         "https://host:99999/", "not a url"));

TEST(URLTest, TextWithNulIsRejected) {
    EXPECT_FALSE(URL::string(std::string_view("https://a.example/\0evil", 23)));
}

struct OriginCase {
    const char* a;
    const char* b;
    bool same;
};

void PrintTo(const OriginCase& c, std::ostream* out) {
    *out << c.a << " vs " << c.b;
}

class URLOriginTest : public testing::TestWithParam<OriginCase> {};

TEST_P(URLOriginTest, ComparesSchemeHostAndPort) {
    const auto& c = GetParam();
    EXPECT_EQ(URL::string(c.a)->origin() == URL::string(c.b)->origin(), c.same)
        << c.a << " " << c.b;
}

INSTANTIATE_TEST_SUITE_P(
    Origins, URLOriginTest,
    testing::Values(OriginCase{"https://a.example/x", "https://a.example:443/y", true},
                    OriginCase{"https://A.example/", "https://a.example/", true},
                    OriginCase{"https://a.example/", "https://a.example:8443/", false},
                    OriginCase{"https://a.example/", "http://a.example/", false},
                    OriginCase{"https://a.example/", "https://b.example/", false},
                    OriginCase{"https://127.0.0.1:1000/", "https://localhost:1000/", false}));

struct ResolveCase {
    const char* base;
    const char* reference;
    const char* resolved;
};

void PrintTo(const ResolveCase& c, std::ostream* out) {
    *out << c.reference;
}

class URLResolveTest : public testing::TestWithParam<ResolveCase> {};

TEST_P(URLResolveTest, FollowsLocationRules) {
    const auto& c = GetParam();
    auto resolved = URL::string(c.base)->resolving(c.reference);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->absoluteString(), c.resolved);
}

INSTANTIATE_TEST_SUITE_P(
    References, URLResolveTest,
    testing::Values(
        ResolveCase{"https://a.example/api/v1/stat", "/other", "https://a.example/other"},
        ResolveCase{"https://a.example/api/v1/stat", "next", "https://a.example/api/v1/next"},
        ResolveCase{"https://a.example:8443/x", "https://b.example/y", "https://b.example/y"},
        ResolveCase{"https://a.example/x", "//b.example/y", "https://b.example/y"},
        ResolveCase{"https://a.example/x", "http://a.example/y", "http://a.example/y"}));

TEST(URLTest, RedactedStringDropsUserAndPassword) {
    auto url = URL::string("https://demo:quillfen@a.example/api/v1/stat");
    ASSERT_TRUE(url);
    EXPECT_TRUE(url->hasUserInfo());
    EXPECT_EQ(url->redactedString(), "https://a.example/api/v1/stat");
    EXPECT_EQ(URL::string("https://a.example/x")->redactedString(), "https://a.example/x");
}

} // namespace
} // namespace platform::net
