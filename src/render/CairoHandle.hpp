#pragma once

#include <cairo.h>

#include <memory>

namespace kelda {

/// Releases a Cairo surface when its owner goes away.
struct SurfaceRelease {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};

/// Releases a Cairo drawing context when its owner goes away.
struct ContextRelease {
    void operator()(cairo_t* context) const { cairo_destroy(context); }
};

/// A Cairo surface with a single owner.
using SurfaceHandle = std::unique_ptr<cairo_surface_t, SurfaceRelease>;

/// A Cairo drawing context with a single owner.
using ContextHandle = std::unique_ptr<cairo_t, ContextRelease>;

}  // namespace kelda
