#pragma once

#include <gtk/gtk.h>

#include <cstddef>
#include <optional>

#include "desktop/windows/AccessibleWidget.hpp"
#include "render/AccessibleContent.hpp"

namespace kelda {

/// The keyboard focus among one widget window's links: Tab and Shift+Tab move it in reading order,
/// Enter and Space open the focused link, a ring shows it over the tile, and assistive technology
/// hears where it goes.
class LinkFocus {
public:
    /// Both `window` and its `accessible` must outlive this.
    LinkFocus(GtkWidget* window, AccessibleWidget& accessible);

    /// Shows `content`, what a new face says, through the window's accessible: a focused link that
    /// stays keeps the focus without a word, one that went hands it to the nearest one
    /// (linkAfterChange), and assistive technology hears the focus leave before the children change
    /// and arrive after.
    void follow(AccessibleContent content);
    /// Tab and Shift+Tab move the focus, Enter and Space open the focused link; false for any
    /// other key.
    bool keyPressed(const GdkEventKey& event);
    /// Puts the focus on the first link, unless one has it, as the keyboard is handed to the window.
    void focusFirst();
    /// Drops the focus, as when the window loses the keyboard.
    void dropFocus();
    /// Strokes the focus ring over the tile, when a link has the focus.
    void drawRing(cairo_t* context) const;

private:
    /// Moves the focus, telling assistive technology.
    void setFocus(std::optional<std::size_t> link);
    /// Moves the focus and draws the window again to show it.
    void showFocus(std::optional<std::size_t> link);

    GtkWidget* window_;
    AccessibleWidget* accessible_;
    /// The focused link's index in the content's elements.
    std::optional<std::size_t> focused_;
};

}  // namespace kelda
