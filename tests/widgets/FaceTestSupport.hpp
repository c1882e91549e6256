#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "model/SnapshotDecoder.hpp"
#include "platform/ViewJson.hpp"
#include "support/TreeQuery.hpp"
#include "timeline/GlanceEntry.hpp"

namespace kelda::testing {

/// The instant every face test draws at; snapshots written at it are fresh.
inline constexpr double drawingDate = 1'765'000'000;

/// An entry dated `drawingDate` holding the snapshot that `json` decodes to.
inline GlanceEntry entryWith(std::string_view json) {
    auto snapshot = decodeSnapshotOrNothing(json);
    EXPECT_TRUE(snapshot) << "fixture does not decode: " << json;
    return GlanceEntry{Date{drawingDate}, std::move(snapshot)};
}

inline const Environment smallLight{WidgetFamily::systemSmall, ColorScheme::light};
inline const Environment smallDark{WidgetFamily::systemSmall, ColorScheme::dark};
inline const Environment mediumLight{WidgetFamily::systemMedium, ColorScheme::light};
inline const Environment mediumDark{WidgetFamily::systemMedium, ColorScheme::dark};

inline const Color coral = Color::rgb(0xFF, 0x6A, 0x2C);
inline const Color coralInk = Color::rgb(0x1A, 0x14, 0x10);

/// The scheme-dependent colours, for checking a face in both schemes with one table.
struct SchemeColors {
    Environment environment;
    Color ink, muted, surface;
};

inline const SchemeColors darkColors{mediumDark, Color::rgb(0xF5, 0xF2, 0xEE), Color::rgb(0xA0, 0x9A, 0x93),
                                     Color::rgb(0x1F, 0x1B, 0x18)};
inline const SchemeColors lightColors{mediumLight, Color::rgb(0x1A, 0x14, 0x10), Color::rgb(0x6B, 0x65, 0x5F),
                                      Color::white()};

/// The whole tree as JSON text, to compare two faces.
inline std::string viewJsonText(const View& view) { return viewJson(view).dump(); }

/// The shapes of one kind, in reading order; the seal, which may be a disc, is a circle too.
inline std::vector<node::ShapeView> shapesOf(const View& view, ShapeKind kind) {
    std::vector<node::ShapeView> found;
    for (const node::ShapeView* shape : nodesOf<node::ShapeView>(view)) {
        if (shape->shape.kind == kind) found.push_back(*shape);
    }
    return found;
}

/// The colour a text is drawn in, or nothing when the tree has no such text.
inline std::optional<Color> colorOf(const View& face, std::string_view text) {
    const auto found = findText(face, text);
    return found ? found->color : std::nullopt;
}

}  // namespace kelda::testing
