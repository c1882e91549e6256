// How the texts of one element are said as one sentence.
#include "render/SpokenSentence.hpp"

#include <gtest/gtest.h>

namespace kelda {
namespace {

TEST(SpokenSentence, JoinsThePartsWithCommasSayingNothingTwice) {
    struct Case {
        const char* what;
        std::vector<std::string> parts;
        std::string said;
    };
    const Case cases[] = {
        {"parts joined with commas", {"Revenue", "$4,280"}, "Revenue, $4,280"},
        {"one part as it stands", {"Review the August numbers"}, "Review the August numbers"},
        {"nothing", {}, ""},
        {"blank parts left out", {"Call the lab", "", "  ", "10:30 AM"}, "Call the lab, 10:30 AM"},
        {"a spaced middle dot inside a part separates as a comma",
         {"Email to Dr. Nell", "Gmail \u00B7 Vela drafted this"},
         "Email to Dr. Nell, Gmail, Vela drafted this"},
        {"a name the next part says again is said once, where the longer part stands",
         {"Email to Dr. Nell", "Vela", "Gmail \u00B7 Vela drafted this"},
         "Email to Dr. Nell, Gmail, Vela drafted this"},
        {"a part said twice is said the first time", {"Zoom", "Today", "Zoom"}, "Zoom, Today"},
        {"only whole words count as said", {"Vel", "Vela drafted this"}, "Vel, Vela drafted this"},
        {"nor do the letters of another word", {"4", "Sales Q4"}, "4, Sales Q4"},
        {"a middle dot inside a word stays", {"col\u00B7lega"}, "col\u00B7lega"},
        {"a part that ends a sentence is followed by a space", {"Nothing due today.", "2 overdue"},
         "Nothing due today. 2 overdue"},
        {"bidi isolates are dropped, so that a name in them is still found again",
         {"\u2068Vela\u2069", "\u2068Gmail \u00B7 Vela drafted this\u2069"}, "Gmail, Vela drafted this"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        EXPECT_EQ(spokenSentence(each.parts), each.said);
    }
}

TEST(SpokenSentence, KeepsAHugeTextWholeAndSaysAThousandPartsWithoutComparingThem) {
    const std::string huge(4'000'000, 'a');
    EXPECT_EQ(spokenSentence({huge, huge}), huge);
    std::string dots;
    for (int index = 0; index < 1000; ++index) dots += "x \u00B7 ";
    // Past a handful of parts they are all said: comparing each with each would cost a million steps.
    const std::string said = spokenSentence({dots});
    EXPECT_EQ(said.size(), 1000 * 3 - 2);
    EXPECT_TRUE(said.starts_with("x, x, x"));
}

}  // namespace
}  // namespace kelda
