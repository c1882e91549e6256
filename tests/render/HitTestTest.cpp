#include "render/HitTest.hpp"

#include <gtest/gtest.h>

#include "RenderTestSupport.hpp"

namespace kelda {
namespace {

using testing::boxTree;

Url url(std::string_view text) { return *Url::parse(text); }

// Content inside 16-point margins of a 200 × 100 tile: a card linking to "outer" holds a row linking
// to "inner"; beside it, a badge links to "badge" over a view behind it linking to "behind".
struct Face {
    View content =
        hstack(VerticalAlignment::top, 0,
               {link(url("kelda:///outer"),
                     vstack(HorizontalAlignment::leading, 0, {link(url("kelda:///inner"), colorView({}))})),
                link(url("kelda:///badge"), colorView({})).background(link(url("kelda:///behind"), colorView({})))});
    View root;

    explicit Face(bool withWidgetUrl)
        : root(withWidgetUrl ? content.frame(168, 68).widgetUrl(url("kelda:///widget")) : content) {}

    LayoutBox layout() const {
        LayoutBox box = boxTree(root, {16, 16, 168, 68});
        LayoutBox& contentBox = root.as<node::WidgetUrl>() ? box.children[0].children[0] : box;
        contentBox.children[0] = boxTree(*contentBox.children[0].view, {16, 16, 100, 68});
        LayoutBox& row = contentBox.children[0].children[0].children[0];
        row = boxTree(*row.view, {16, 16, 100, 20});
        contentBox.children[1] = boxTree(*contentBox.children[1].view, {150, 16, 34, 34});
        return box;
    }
};

TEST(HitTest, OpensTheInnermostLinkElseTheWidgetUrl) {
    struct Case {
        const char* what;
        Point point;
        std::optional<std::string> withWidgetUrl;
        std::optional<std::string> withoutWidgetUrl;
    };
    const Case cases[] = {
        {"the row inside the card", {20, 20}, "kelda:///inner", "kelda:///inner"},
        {"the card below the row", {20, 60}, "kelda:///outer", "kelda:///outer"},
        {"the badge, over the link behind it", {160, 20}, "kelda:///badge", "kelda:///badge"},
        {"between the card and the badge", {130, 20}, "kelda:///widget", std::nullopt},
        {"in the margin", {2, 2}, "kelda:///widget", std::nullopt},
        {"just past the card's trailing edge", {116, 20}, "kelda:///widget", std::nullopt},
    };
    const Face linked(true);
    const Face unlinked(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(hitTest(linked.layout(), c.point), c.withWidgetUrl);
        EXPECT_EQ(hitTest(unlinked.layout(), c.point), c.withoutWidgetUrl);
    }
}

}  // namespace
}  // namespace kelda
