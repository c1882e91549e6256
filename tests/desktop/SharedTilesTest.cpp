// The faces the widget windows share: one build, layout and drawing for every window showing the
// same face, and never one window's face for another's entry.
#include "desktop/windows/SharedTiles.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kelda {
namespace {

constexpr double writtenAt = 1765000000;

std::shared_ptr<const GlanceEntry> entryWithTodo(const std::string& title) {
    Snapshot snapshot{.version = 1, .writtenAt = writtenAt, .signedIn = true, .glance = Glance{}};
    snapshot.glance->todos = Glance::Todos{.count = 1, .overdue = 0, .items = {{Glance::Todo{.title = title}}}};
    return std::make_shared<const GlanceEntry>(GlanceEntry{Date{writtenAt}, std::move(snapshot)});
}

class SharedTilesTest : public ::testing::Test {
protected:
    // Declared first because members are initialised in order, and the two references below are
    // looked up in this vector.
    const std::vector<GlanceConfiguration> widgets = KELDAWidgets{}.body();
    const GlanceConfiguration& todos = *findWidget(widgets, "todos");
    const GlanceConfiguration& numbers = *findWidget(widgets, "numbers");
    const Environment light{WidgetFamily::systemMedium, ColorScheme::light};
    const Environment dark{WidgetFamily::systemMedium, ColorScheme::dark};
    // Declared before the tiles, which are constructed from it, and so destroyed after them.
    TileRenderer renderer;
    SharedTiles tiles{renderer};
};

TEST_F(SharedTilesTest, WindowsShowingOneEntryShareOneFaceAndItsPixels) {
    const auto entry = entryWithTodo("Call the lab");
    const auto first = tiles.face(todos, entry, light);
    const auto second = tiles.face(todos, entry, light);
    EXPECT_EQ(first, second);
    // Sharing alone would not show that the face is right, so its value is also compared with
    // content built directly from the entry.
    EXPECT_EQ(*first->face, todos.content(*entry, light));
    // Holding this handle keeps the surface alive, so its address can't be reused by the later
    // paints it is compared with. A change of only the third argument, 2 to 1, or of only the text
    // style must give another surface.
    const SurfaceHandle painted = tiles.paint(first, light.family, 2, TextStyle::shown);
    EXPECT_EQ(tiles.paint(second, light.family, 2, TextStyle::shown).get(), painted.get());
    EXPECT_NE(tiles.paint(second, light.family, 1, TextStyle::shown).get(), painted.get());
    EXPECT_NE(tiles.paint(second, light.family, 2, TextStyle::redacted).get(), painted.get());
}

// Each request differs from the first in one thing only: the entry, the scheme or the widget. The
// last line then asks for the first combination again and expects the face still held in `shown`,
// so the requests between must not have displaced it.
TEST_F(SharedTilesTest, EachWindowGetsTheFaceOfItsOwnKindEntryAndScheme) {
    const auto entry = entryWithTodo("Call the lab");
    const auto other = entryWithTodo("Review the numbers");
    const auto shown = tiles.face(todos, entry, light);
    EXPECT_EQ(*tiles.face(todos, other, light)->face, todos.content(*other, light));
    EXPECT_EQ(*tiles.face(todos, entry, dark)->face, todos.content(*entry, dark));
    EXPECT_EQ(*tiles.face(numbers, entry, light)->face, numbers.content(*entry, light));
    EXPECT_EQ(tiles.face(todos, entry, light), shown);
}

TEST_F(SharedTilesTest, AnEntryGoneLendsItsFaceToNoOtherEntry) {
    auto entry = entryWithTodo("Call the lab");
    // Held to the end of the test, so the first face is still alive when the next entry asks for
    // its own.
    const auto shown = tiles.face(todos, entry, light);
    // The next entry may well take the address of the one let go.
    entry.reset();
    const auto next = entryWithTodo("Renew the insurance");
    EXPECT_EQ(*tiles.face(todos, next, light)->face, todos.content(*next, light));
}

}  // namespace
}  // namespace kelda
