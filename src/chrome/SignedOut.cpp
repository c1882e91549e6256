#include "chrome/SignedOut.hpp"

#include <limits>

#include "chrome/Seal.hpp"
#include "style/AppLink.hpp"
#include "style/Palette.hpp"

namespace kelda {

View signedOut(ColorScheme scheme) {
    constexpr double unbounded = std::numeric_limits<double>::infinity();
    return vstack(HorizontalAlignment::leading, 6,
                  {
                      seal(26),
                      spacer(0),
                      localizedText("Open KELDA to sign in")
                          .font(Font{13, FontWeight::semibold})
                          .foregroundStyle(Palette::ink(scheme))
                          .accessibilityElement(),
                  })
        .frame(node::FlexibleFrame{.maxWidth = unbounded, .maxHeight = unbounded, .alignment = Alignment::leading()})
        .widgetUrl(appLink("/home"));
}

}  // namespace kelda
