#pragma once

#include <gtk/gtk.h>

#include <cstddef>
#include <optional>

#include "render/AccessibleContent.hpp"

namespace kelda {

/// The GObject type of a widget window's accessible, which the window's own type gives its
/// instances (widgetWindowNew).
GType widgetAccessibleType();

/// One widget window as assistive technology reaches it: the face's texts and links as the window's
/// accessible children in reading order, each link with one action that opens it, the widget's URL
/// as the window's own action, and the window named by its title and the face's summary ("To-dos,
/// 3 due today").
class AccessibleWidget {
public:
    /// For a window made by widgetWindowNew, which must outlive this.
    explicit AccessibleWidget(GtkWidget* window);

    /// The face's texts and links, as the window's accessible holds them.
    const AccessibleContent& content() const;
    /// Makes `content` what the window says: when it changed, assistive technology that has looked
    /// at the window gets the new children and is told (one that has not finds them when it first
    /// looks), a child that says the same as before in the same place staying.
    void show(AccessibleContent content);
    /// Tells assistive technology that the keyboard focus left the link at `from` and reached the
    /// one at `to` (indices into the content's elements; none for no link).
    void tellFocusMoved(std::optional<std::size_t> from, std::optional<std::size_t> to);

private:
    /// Names the window by its title and the face's summary.
    void rename();

    GtkWidget* window_;
};

}  // namespace kelda
