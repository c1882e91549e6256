#include "model/KeyConversion.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace kelda {
namespace {

struct Case {
    std::string_view key;
    std::string_view converted;
};

constexpr Case cases[] = {
    // Keys with nothing to split stay as they are, underscores included.
    {"", ""},
    {"_", "_"},
    {"___", "___"},
    {"writtenAt", "writtenAt"},
    {"WRITTEN", "WRITTEN"},
    {"_private_", "_private_"},
    // Words are joined, the first lower-cased, the others capitalised.
    {"written_at", "writtenAt"},
    {"join_url", "joinUrl"},
    {"WRITTEN_AT", "writtenAt"},
    {"Written_At", "writtenAt"},
    {"a_b_c", "aBC"},
    {"next_up_2nd", "nextUp2nd"},
    // Runs of underscores split once; underscores at the ends are kept as they are.
    {"written__at", "writtenAt"},
    {"_signed_in", "_signedIn"},
    {"signed_in__", "signedIn__"},
    {"__a___b__", "__aB__"},
    // Other scripts take full Unicode case mappings in the root locale.
    {"needs_o\u212A", "needsOk"},
    {"\u212Aelvin_scale", "kelvinScale"},
    {"\u00C9COLE_\u00C9T\u00C9", "\u00E9cole\u00C9t\u00E9"},
    {"stra\u00DFe_gr\u00F6\u00DFe", "stra\u00DFeGr\u00F6\u00DFe"},
    {"a_\u00DFig", "aSsig"},
    {"a_\u01C6ungla", "a\u01C5ungla"},
    {"\u0130D_x", "i\u0307dX"},
    {"\u540D\u524D_\u5024", "\u540D\u524D\u5024"},
};

TEST(KeyConversion, followsTheNamingRules) {
    std::string buffer = "left over from an earlier key";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const std::string_view converted = convertFromSnakeCase(c.key, buffer);
        EXPECT_EQ(converted, c.converted);
        // A key that needs no change is handed back as is, without a copy.
        if (c.converted == c.key) {
            EXPECT_EQ(converted.data(), c.key.data());
        }
    }
}

}  // namespace
}  // namespace kelda
