#pragma once

#include "platform/Color.hpp"
#include "platform/Environment.hpp"

namespace kelda::Palette {

/// The brand colour, built once and shared by every face and thread.
const Color& coral();

/// The background every face is drawn on.
Color canvas(ColorScheme scheme);

/// Primary text.
Color ink(ColorScheme scheme);

/// Secondary text: captions, counts, empty states.
Color muted(ColorScheme scheme);

/// Raised areas such as rows and cards, set off from the canvas.
Color surface(ColorScheme scheme);

/// Text drawn on top of coral; dark in both schemes so it stays legible on the bright brand colour.
Color coralInk();

}  // namespace kelda::Palette
