#include <cmath>
#include <vector>

#include "fuzz/FuzzInvariant.hpp"
#include "fuzz/FuzzTargets.hpp"
#include "model/SnapshotDecoder.hpp"
#include "render/LayoutEngine.hpp"
#include "render/PangoText.hpp"
#include "render/WidgetTile.hpp"
#include "widgets/KELDAWidgets.hpp"

namespace kelda {

namespace {

/// When the faces are drawn; the snapshot's own `written_at` decides how old it looks.
constexpr Date drawnAt{1765003600};

/// The host leaves the ink to the face's shell.
constexpr Color hostForeground{0, 0, 0, 1};

void requireFiniteFrames(const LayoutBox& box) {
    const Rect& frame = box.frame;
    requireInvariant(std::isfinite(frame.x) && std::isfinite(frame.y) && std::isfinite(frame.width) &&
                         std::isfinite(frame.height),
                     "every laid-out view has a finite frame");
    for (const LayoutBox& child : box.children) requireFiniteFrames(child);
}

}  // namespace

void fuzzFaceLayout(std::string_view input) {
    // Loading the fonts costs far more than one input; the faces themselves are built anew each time.
    static const PangoText text;
    static const std::vector<GlanceConfiguration> widgets = KELDAWidgets{}.body();
    const LayoutEngine layout(text);
    const GlanceEntry entry{drawnAt, decodeSnapshotOrNothing(input)};
    for (const GlanceConfiguration& widget : widgets) {
        for (const WidgetFamily family : widget.supportedFamilies) {
            for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
                const View face = widget.content(entry, Environment{family, scheme});
                requireFiniteFrames(layout.layout(face, widgetTile(family).contentArea(), hostForeground));
            }
        }
    }
}

}  // namespace kelda
