#include "chrome/Footer.hpp"

#include <gtest/gtest.h>

#include "support/TreeQuery.hpp"

namespace kelda {
namespace {

TEST(Footer, AsksForARefreshOnlyWhenTheSnapshotIsOverTwoHoursOld) {
    constexpr double date = 1'765'000'000;
    struct Case {
        const char* name;
        std::optional<Snapshot> snapshot;
        bool shown;
    };
    const Case cases[] = {
        {"no snapshot", std::nullopt, false},
        {"no writtenAt", Snapshot{.signedIn = true}, false},
        {"fresh", Snapshot{.writtenAt = date - 60}, false},
        {"exactly two hours", Snapshot{.writtenAt = date - 7200}, false},
        {"a second over", Snapshot{.writtenAt = date - 7201}, true},
        {"a fraction over", Snapshot{.writtenAt = date - 7200.5}, true},
        {"written after the entry", Snapshot{.writtenAt = date + 9000}, false},
        {"signed out but stale", Snapshot{.writtenAt = 0, .signedIn = false}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const View view = footer(GlanceEntry{Date{date}, c.snapshot}, ColorScheme::light);
        if (!c.shown) {
            EXPECT_TRUE(view.as<node::Empty>());
            continue;
        }
        const auto notice = testing::findText(view, "Open KELDA to refresh");
        ASSERT_TRUE(notice);
        EXPECT_FALSE(notice->verbatim);
        EXPECT_EQ(notice->font, (Font{9.5, FontWeight::medium}));
        EXPECT_EQ(notice->color, Color::rgb(0x6B, 0x65, 0x5F));
        EXPECT_EQ(notice->lineLimit, std::nullopt);
    }
}

}  // namespace
}  // namespace kelda
