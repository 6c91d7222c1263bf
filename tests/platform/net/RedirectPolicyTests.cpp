#include "platform/net/RedirectPolicy.h"

#include <gtest/gtest.h>

namespace platform::net {
namespace {

using Code = URLError::Code;
const URL current = *URL::string("https://a.example:8443/api/v1/stat");

struct FollowCase {
    int status;
    const char* method;
    const char* location;
    const char* target;
    const char* methodAfter;
};

void PrintTo(const FollowCase& c, std::ostream* out) {
    *out << c.status << " " << c.location;
}

class RedirectFollowTest : public testing::TestWithParam<FollowCase> {};

TEST_P(RedirectFollowTest, FollowsToHttps) {
    const auto& c = GetParam();
    auto decision = RedirectPolicy::decide(current, c.method, c.status, c.location, 0);
    auto* follow = std::get_if<RedirectPolicy::Follow>(&decision);
    ASSERT_NE(follow, nullptr);
    EXPECT_EQ(follow->url.absoluteString(), c.target);
    EXPECT_EQ(follow->method, c.methodAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, RedirectFollowTest,
    testing::Values(FollowCase{301, "GET", "/moved", "https://a.example:8443/moved", "GET"},
                    FollowCase{302, "GET", "https://b.example/x", "https://b.example/x", "GET"},
                    FollowCase{303, "POST", "/see", "https://a.example:8443/see", "GET"},
                    FollowCase{302, "POST", "/p", "https://a.example:8443/p", "GET"},
                    FollowCase{307, "POST", "/t", "https://a.example:8443/t", "POST"},
                    FollowCase{308, "PUT", "/t", "https://a.example:8443/t", "PUT"},
                    FollowCase{303, "HEAD", "/h", "https://a.example:8443/h", "HEAD"}));

struct DeliverCase {
    int status;
    std::optional<std::string> location;
};

void PrintTo(const DeliverCase& c, std::ostream* out) {
    *out << c.status << " " << c.location.value_or("(none)");
}

class RedirectDeliverTest : public testing::TestWithParam<DeliverCase> {};

TEST_P(RedirectDeliverTest, HandsTheAnswerOver) {
    auto decision =
        RedirectPolicy::decide(current, "GET", GetParam().status, GetParam().location, 0);
    EXPECT_TRUE(std::holds_alternative<RedirectPolicy::Deliver>(decision));
}

INSTANTIATE_TEST_SUITE_P(Answers, RedirectDeliverTest,
                         testing::Values(DeliverCase{200, "/ignored"}, DeliverCase{304, "/x"},
                                         DeliverCase{300, "/x"}, DeliverCase{302, std::nullopt},
                                         DeliverCase{302, ""}, DeliverCase{301, "http://[bad"},
                                         DeliverCase{500, "/x"}));

struct FailCase {
    const char* location;
    int redirectsSoFar;
    Code code;
};

void PrintTo(const FailCase& c, std::ostream* out) {
    *out << c.location << " after " << c.redirectsSoFar;
}

class RedirectFailTest : public testing::TestWithParam<FailCase> {};

TEST_P(RedirectFailTest, EndsTheTask) {
    const auto& c = GetParam();
    auto decision = RedirectPolicy::decide(current, "GET", 302, c.location, c.redirectsSoFar);
    auto* error = std::get_if<URLError>(&decision);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code, c.code);
}

INSTANTIATE_TEST_SUITE_P(Refusals, RedirectFailTest,
                         testing::Values(FailCase{"http://a.example:8443/api/v1/stat", 0,
                                                  Code::secureConnectionRequired},
                                         FailCase{"ftp://a.example/file", 0, Code::unsupportedURL},
                                         FailCase{"/again", RedirectPolicy::maximumRedirects,
                                                  Code::httpTooManyRedirects}));

TEST(RedirectPolicyTest, FollowsUpToTheLimit) {
    auto decision =
        RedirectPolicy::decide(current, "GET", 302, "/again", RedirectPolicy::maximumRedirects - 1);
    EXPECT_TRUE(std::holds_alternative<RedirectPolicy::Follow>(decision));
}

TEST(RedirectPolicyTest, FailingURLOfAnInsecureTargetHasNoCredentials) {
    auto decision = RedirectPolicy::decide(current, "GET", 302, "http://u:secret@a.example/", 0);
    auto* error = std::get_if<URLError>(&decision);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->failingURLString.find("secret"), std::string::npos);
}

struct CredentialCase {
    const char* hop;
    bool carries;
};

void PrintTo(const CredentialCase& c, std::ostream* out) {
    *out << c.hop;
}

class RedirectCredentialTest : public testing::TestWithParam<CredentialCase> {};

TEST_P(RedirectCredentialTest, OnlyTheOriginalOriginGetsCredentials) {
    EXPECT_EQ(RedirectPolicy::carriesCredentials(*URL::string(GetParam().hop), current),
              GetParam().carries)
        << GetParam().hop;
}

INSTANTIATE_TEST_SUITE_P(Hops, RedirectCredentialTest,
                         testing::Values(CredentialCase{"https://a.example:8443/other", true},
                                         CredentialCase{"https://A.EXAMPLE:8443/x", true},
                                         CredentialCase{"https://a.example/x", false},
                                         CredentialCase{"https://a.example:8444/x", false},
                                         CredentialCase{"https://evil.example:8443/x", false}));

} // namespace
} // namespace platform::net
