#pragma once

#include "platform/View.hpp"

namespace kelda {

/// The brand mark as a square `size` points across: `seal.png` from the extension's resources,
/// stretched to the square, or a `coral` disc when the image cannot be loaded.
View seal(double size);

}  // namespace kelda
