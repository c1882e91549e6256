#include "chrome/Shell.hpp"

#include <limits>

#include "style/Palette.hpp"

namespace kelda {

View shell(ColorScheme scheme, View content) {
    constexpr double unbounded = std::numeric_limits<double>::infinity();
    return content
        .frame(node::FlexibleFrame{.maxWidth = unbounded, .maxHeight = unbounded, .alignment = Alignment::topLeading()})
        .foregroundStyle(Palette::ink(scheme))
        .containerBackground(colorView(Palette::canvas(scheme)), Alignment::center());
}

}  // namespace kelda
