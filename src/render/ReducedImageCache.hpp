#pragma once

#include <cairo.h>

#include <vector>

#include "platform/Image.hpp"
#include "render/CairoHandle.hpp"

namespace kelda {

/// Images as Cairo surfaces, shrunk by whole factors, kept for the next frame: decoding, converting
/// and averaging every source pixel costs far more than drawing the result, and faces redraw the
/// same image. Entries hold the image, so that its identity cannot pass to another.
class ReducedImageCache {
public:
    /// `image` as premultiplied ARGB, each pixel the average of a `reduction` × `reduction` block
    /// (cut short at the right and bottom edges). Owned by the cache; valid until the next call.
    cairo_surface_t* surface(const Image& image, int reduction);

private:
    struct Entry {
        Image image;
        int reduction;
        SurfaceHandle surface;
    };
    std::vector<Entry> entries_;
};

}  // namespace kelda
