#pragma once

#include <glib-object.h>

#include <memory>

namespace kelda {

/// Drops one reference to a GObject.
struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

/// Owns one reference to a GObject such as a Pango font map, context or layout.
template <class T>
using GObjectPointer = std::unique_ptr<T, GObjectUnref>;

}  // namespace kelda
