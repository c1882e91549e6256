/*
 * Runs quotedText over a table of texts and limits, comparing each result with the exact bytes
 * expected. Control characters and bytes that aren't valid UTF-8 come out as \x and two uppercase
 * hex digits, valid multibyte characters pass unchanged, and a text over its limit is cut and
 * given an ellipsis.
 */
#include "desktop/base/QuotedText.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kelda {
namespace {

struct QuotedCase {
    std::string text;
    std::size_t limit;
    std::string quoted;
};

class QuotedTextTest : public ::testing::TestWithParam<QuotedCase> {};

TEST_P(QuotedTextTest, QuotesWithinTheLimitAndOnOneLine) {
    EXPECT_EQ(quotedText(GetParam().text, GetParam().limit), GetParam().quoted);
}

// The ellipsis comes on top of the limit: three million letters at limit 200 give 200 letters and
// then the ellipsis.
INSTANTIATE_TEST_SUITE_P(
    Texts, QuotedTextTest,
    ::testing::Values(QuotedCase{"kelda://todos", 200, "kelda://todos"},
                      QuotedCase{"line\nbreak\ttab\x1b[31m", 200, "line\\x0Abreak\\x09tab\\x1B[31m"},
                      QuotedCase{"caf\xC3\xA9 \xFF\xFE", 200, "caf\xC3\xA9 \\xFF\\xFE"},
                      // Characters are counted, not bytes: an ellipsis never cuts one in half.
                      QuotedCase{"\xC3\xA9\xC3\xA9\xC3\xA9", 2, "\xC3\xA9\xC3\xA9…"},
                      QuotedCase{std::string(3'000'000, 'a'), 200, std::string(200, 'a') + "…"},
                      QuotedCase{"", 200, ""}));

}  // namespace
}  // namespace kelda
