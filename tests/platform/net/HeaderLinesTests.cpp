#include "platform/net/HeaderLines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace platform::net {
namespace {

using testing::ElementsAre;

TEST(HeaderLinesTest, SendsConfigurationHeadersAndSwitchesExpectOff) {
    auto lines =
        headerLines({{"Authorization", "Basic ZGVtbzpxdWlsbGZlbg=="}, {"X-Empty", ""}}, true);
    EXPECT_THAT(lines,
                ElementsAre("Authorization: Basic ZGVtbzpxdWlsbGZlbg==", "X-Empty;", "Expect:"));
}

TEST(HeaderLinesTest, LeavesCredentialsOutForAnotherOrigin) {
    auto lines = headerLines(
        {{"Authorization", "Basic abc"}, {"authorization", "x"}, {"X-Kept", "1"}}, false);
    EXPECT_THAT(lines, ElementsAre("X-Kept: 1", "Expect:"));
}

struct UnsafeCase {
    std::string name;
    std::string value;
};

void PrintTo(const UnsafeCase& c, std::ostream* out) {
    *out << testing::PrintToString(c.name + ": " + c.value);
}

class HeaderLinesUnsafeTest : public testing::TestWithParam<UnsafeCase> {};

TEST_P(HeaderLinesUnsafeTest, NeverSplitsTheHeaderBlock) {
    auto lines = headerLines({{GetParam().name, GetParam().value}}, true);
    EXPECT_THAT(lines, ElementsAre("Expect:"));
}

INSTANTIATE_TEST_SUITE_P(Injections, HeaderLinesUnsafeTest,
                         testing::Values(UnsafeCase{"X-A", "1\r\nAuthorization: Basic stolen"},
                                         UnsafeCase{"X-A", "1\nX-B: 2"},
                                         UnsafeCase{"X-A", std::string("a\0b", 3)},
                                         UnsafeCase{"X-A: injected", "1"}, UnsafeCase{"X A", "1"},
                                         UnsafeCase{"", "1"}, UnsafeCase{"X-A\r\n", "1"}));

} // namespace
} // namespace platform::net
