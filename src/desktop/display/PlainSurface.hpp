#pragma once

#include "desktop/display/WidgetSurface.hpp"

namespace kelda {

/// A widget window on a Wayland compositor without layer-shell: a plain window, which the
/// compositor places as it likes and which no hint keeps below or on every workspace.
class PlainSurface : public WidgetSurface {
public:
    void prepare(GtkWindow*) const override {}
    void place(GtkWindow*, const Placement&) const override {}
    bool placedByCompositor() const override { return true; }
};

}  // namespace kelda
