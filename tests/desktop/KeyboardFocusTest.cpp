// The keyboard's way through a face's links, and the ring that shows where it is.
#include "desktop/windows/KeyboardFocus.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace kelda {
namespace {

using Role = AccessibleElement::Role;

// The empty frame and missing outline serve the navigation tests, which turn only on role, name,
// URL and position in the list.
AccessibleElement label(std::string name) { return {Role::label, std::move(name), Rect{}, std::nullopt, std::nullopt}; }

AccessibleElement link(std::string name, std::string url) {
    return {Role::link, std::move(name), Rect{}, std::move(url), std::nullopt};
}

/// A header, a link, a label, two more links: the links are elements 1, 3 and 4.
const AccessibleContent face{{label("DUE TODAY"), link("Call the lab", "kelda:///todos/1"), label("Later"),
                              link("Review the numbers", "kelda:///todos/2"), link("Send the scripts", "kelda:///todos/3")},
                             "kelda:///todos"};

TEST(KeyboardFocus, TabAndShiftTabVisitTheLinksInReadingOrderAndWrapAround) {
    using enum FocusDirection;
    struct Case {
        const char* what;
        const AccessibleContent* content;
        // Both `from` and `to` are indexes into all the elements, labels included, not a count of
        // links; `std::nullopt` means no focus.
        std::optional<std::size_t> from;
        FocusDirection direction;
        std::optional<std::size_t> to;
    };
    const AccessibleContent oneLink{{label("NEXT UP"), link("Join", "https://meet.example/abc")}, "kelda:///home"};
    const AccessibleContent labelsOnly{{label("Open KELDA to sign in")}, "kelda:///home"};
    const AccessibleContent empty;
    const Case cases[] = {
        {"Tab from no focus goes to the first link", &face, std::nullopt, forward, 1},
        {"Tab passes over labels", &face, 1, forward, 3},
        {"Tab goes to the next link", &face, 3, forward, 4},
        {"Tab on the last link wraps to the first", &face, 4, forward, 1},
        {"Shift+Tab from no focus goes to the last link", &face, std::nullopt, backward, 4},
        {"Shift+Tab passes over labels", &face, 3, backward, 1},
        {"Shift+Tab on the first link wraps to the last", &face, 1, backward, 4},
        {"Tab on a face's only link stays there", &oneLink, 1, forward, 1},
        {"Shift+Tab finds a face's only link", &oneLink, std::nullopt, backward, 1},
        {"a face of labels has nowhere to go", &labelsOnly, std::nullopt, forward, std::nullopt},
        {"nor has an empty face", &empty, std::nullopt, backward, std::nullopt},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        // From 1 going forward, element 2 is a label, so the answer is 3. From 4 the search runs
        // off the end, starts over at label 0 and stops at 1.
        EXPECT_EQ(nextLink(*each.content, each.from, each.direction), each.to);
    }
}

TEST(KeyboardFocus, StaysOnTheFocusedLinkWhenANewFaceComes) {
    struct Case {
        const char* what;
        AccessibleContent next;
        std::optional<std::size_t> to;
    };
    // The focus was on "Review the numbers", element 3 of the face.
    const AccessibleElement& focused = face.elements[3];
    // The cases go from the strongest match to the weakest: same URL and name, then same URL, then
    // any link, with distance from the old index 3 deciding between equals. Links at 0, 2 and 5
    // lie 3, 1 and 2 away, so 2 wins. In the third case the name outranks distance: 1 is chosen
    // although 2 is nearer.
    const Case cases[] = {
        {"the same link, moved up", {{link("Review the numbers", "kelda:///todos/2"), label("Later")}}, 0},
        {"the link to the same URL, its time changed",
         {{label("DUE TODAY"), link("Call the lab", "kelda:///todos/1"), link("Review the numbers, 4:00 PM", "kelda:///todos/2")}},
         2},
        {"the same link among links sharing its URL",
         {{link("Call the lab", "kelda:///todos/2"), link("Review the numbers", "kelda:///todos/2"),
           link("Send the scripts", "kelda:///todos/2")}},
         1},
        {"of links sharing its URL, none the same, the nearest in reading order",
         {{link("One", "kelda:///todos/2"), label("Later"), link("Two", "kelda:///todos/2"), label("Later"),
           label("Later"), link("Three", "kelda:///todos/2")}},
         2},
        {"when no link leads there any more, the link nearest where it was",
         {{link("One", "kelda:///todos/7"), label("Later"), label("Later"), label("Later"),
           link("Five", "kelda:///todos/9"), link("Six", "kelda:///todos/9")}},
         4},
        {"the nearest even when it comes before", {{link("One", "kelda:///todos/7"), label("Later")}}, 0},
        {"none when the new face has no links", {{label("Review the numbers")}}, std::nullopt},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        // The old index is passed beside the element because the new face may hold no trace of
        // that link, and then only its former place can choose.
        EXPECT_EQ(linkAfterChange(each.next, focused, 3), each.to);
    }
}

TEST(KeyboardFocus, TheRingIsCoralAGapOutsideTheLinkAndFollowsItsShape) {
    // A 40 × 20 point link at (15, 15): the 2-point ring covers the band from 2 to 4 points around
    // it, leaving the 2 points between untouched, so that a coral button stays apart from it.
    const Rect frame{15, 15, 40, 20};
    // The link spans 15 to 55 across and 15 to 35 down, so the ring's outer edge runs from 11 to
    // 59 and from 11 to 39. Its pixels are therefore columns 11, 12, 57 and 58, and rows 11, 12,
    // 37 and 38.
    enum class Seen { coral, untouched };
    struct Probe {
        int x, y;
        Seen seen;
    };
    struct Case {
        const char* what;
        std::optional<Shape> outline;
        std::vector<Probe> probes;
    };
    // Above and below the middle of the link every outline runs straight; inside it nothing is drawn.
    const std::vector<Probe> edges = {
        {35, 11, Seen::coral},     {35, 12, Seen::coral},     {35, 37, Seen::coral},     {35, 38, Seen::coral},
        {35, 10, Seen::untouched}, {35, 13, Seen::untouched}, {35, 14, Seen::untouched}, {35, 15, Seen::untouched},
        {35, 25, Seen::untouched}, {35, 35, Seen::untouched}, {35, 36, Seen::untouched}, {35, 39, Seen::untouched},
    };
    // Puts the shared probes in front of a case's own, so each shape is also checked along its
    // straight edges.
    const auto with = [&](std::vector<Probe> more) {
        more.insert(more.begin(), edges.begin(), edges.end());
        return more;
    };
    // Pixels (11, 11) and (58, 38) are the outermost corners of the ring. They tell the shapes
    // apart: square corners fill them, while a rounded outline curves away and leaves them clear.
    const Case cases[] = {
        {"a plain link: a rectangle, square corners", std::nullopt,
         with({{11, 25, Seen::coral}, {58, 25, Seen::coral}, {11, 11, Seen::coral}, {58, 38, Seen::coral},
               {13, 25, Seen::untouched}, {56, 25, Seen::untouched}})},
        {"a capsule: round ends", Shape::capsule(), with({{11, 11, Seen::untouched}, {58, 38, Seen::untouched}})},
        {"a rounded rectangle: round corners", Shape::roundedRectangle(8),
         with({{11, 11, Seen::untouched}, {58, 38, Seen::untouched}})},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        // A new image surface starts fully transparent, so a pixel with any alpha was drawn by the
        // ring.
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 70, 50);
        cairo_t* context = cairo_create(surface);
        drawFocusRing(context, AccessibleElement{Role::link, "Join", frame, "https://meet.example/abc", each.outline});
        cairo_destroy(context);
        // Cairo requires a flush before the pixels are read directly, since drawing may still be
        // pending.
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (const Probe& probe : each.probes) {
            SCOPED_TRACE(::testing::Message() << "(" << probe.x << ", " << probe.y << ")");
            // Rows are `stride` bytes apart, which may be more than the width times 4. Each pixel
            // is one 32-bit value in native byte order with alpha in its top byte.
            const auto pixel = *reinterpret_cast<const std::uint32_t*>(data + probe.y * stride + probe.x * 4);
            if (probe.seen == Seen::coral) {
                // The exact value demands full opacity too: the ring's straight edges fall on
                // whole pixels, so no blended edge is accepted.
                EXPECT_EQ(pixel, 0xFFFF6A2Cu);
            } else {
                EXPECT_EQ(pixel >> 24, 0u) << "covered with alpha " << (pixel >> 24);
            }
        }
        // `data` points into the surface, so it is released only after the last probe.
        cairo_surface_destroy(surface);
    }
}

}  // namespace
}  // namespace kelda
