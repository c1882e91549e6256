#pragma once

#include <cairo.h>

#include <cstdint>
#include <vector>

namespace kelda {

/// The PNG file of an ARGB32 image surface, as 8-bit straight-alpha RGBA, compressed for speed
/// rather than size. Throws std::runtime_error when libpng fails, which only running out of memory
/// makes it do.
std::vector<std::uint8_t> encodePng(cairo_surface_t* surface);

}  // namespace kelda
