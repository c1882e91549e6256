#pragma once

#include <gtk/gtk.h>

#include <cstddef>
#include <optional>

#include "render/AccessibleContent.hpp"
#include "render/LayoutBox.hpp"
#include "render/Painter.hpp"

namespace kelda {

/// A new window for one widget on the desktop, whose accessible object can show assistive
/// technology what the drawn tile holds; see AccessibleWidget.
GtkWidget* accessibleWidgetWindowNew(GtkApplication* application);

/// One widget window as assistive technology and the keyboard reach it: the face's texts and links
/// as the window's accessible children in reading order, the widget's URL as its default action,
/// the window named by its title and the face's summary ("To-dos, 3 due today"), and a keyboard
/// focus that Tab and Shift+Tab move between the links.
class AccessibleWidget {
public:
    /// For a window made by accessibleWidgetWindowNew, which must outlive this.
    explicit AccessibleWidget(GtkWidget* window);

    /// Follows the face on show, laid out as `layout` and drawn in `style`: when what it says
    /// changed, assistive technology that has looked at the window gets the new children and is
    /// told (one that has not finds them when it first looks), and a focused link that went hands
    /// the focus to the nearest one, telling assistive technology. Redacted texts say nothing, so a
    /// placeholder has no children.
    void follow(const LayoutBox& layout, TextStyle style);
    /// Tab and Shift+Tab move the focus, Enter and Space open the focused link; false for any
    /// other key.
    bool keyPressed(const GdkEventKey& event);
    /// Puts the focus on the first link, unless one has it, as the keyboard is handed to the window.
    void focusFirst();
    /// Drops the focus, as when the window loses the keyboard.
    void dropFocus();
    /// Strokes the focus ring over the tile, when a link has the focus.
    void drawFocus(cairo_t* context) const;

private:
    /// The face's texts and links, as the window's accessible holds them.
    const AccessibleContent& content() const;
    /// Moves the focus, telling assistive technology.
    void setFocus(std::optional<std::size_t> link);
    /// Names the window by its title and the face's summary.
    void rename();
    /// Moves the focus and draws the window again to show it.
    void showFocus(std::optional<std::size_t> link);

    GtkWidget* window_;
    /// The focused link's index in the content's elements.
    std::optional<std::size_t> focused_;
};

}  // namespace kelda
