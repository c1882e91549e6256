#include "style/AppLink.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace kelda {
namespace {

TEST(AppLink, joinsAnAbsolutePathOrFallsBackToHome) {
    struct Case {
        std::string_view name;
        std::optional<std::string_view> path;
        std::string_view expected;
    };
    constexpr Case cases[] = {
        {"absent", std::nullopt, "kelda:///home"},
        {"empty", "", "kelda:///home"},
        {"bare word", "todos", "kelda:///home"},
        {"web address", "https://x.example/a", "kelda:///home"},

        {"path", "/todos", "kelda:///todos"},
        {"query kept", "/settings?tab=integrations", "kelda:///settings?tab=integrations"},
        {"fragment kept", "/notes#today", "kelda:///notes#today"},
        {"encoded space kept as written", "/a%20b", "kelda:///a%20b"},
        {"not normalised", "/a/../b/./c", "kelda:///a/../b/./c"},
        {"root", "/", "kelda:///"},

        {"raw space", "/to dos", "kelda:///home"},
        {"stray percent", "/100%", "kelda:///home"},
        {"bad percent escape", "/a%G0", "kelda:///home"},
        {"second hash", "/notes#a#b", "kelda:///home"},
        {"non-ASCII", "/caf\u00E9", "kelda:///home"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Url url = appLink(c.path);
        EXPECT_EQ(url.text(), c.expected);
        EXPECT_EQ(url.scheme(), "kelda");
    }
}

}  // namespace
}  // namespace kelda
