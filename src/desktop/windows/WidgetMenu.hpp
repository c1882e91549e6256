#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <vector>

#include "desktop/placement/Placement.hpp"
#include "desktop/windows/KeyboardFocus.hpp"
#include "utility/glib/GlibHandles.hpp"

namespace kelda {

/// What a person asks of the host by arranging a placed widget, or from its keyboard.
struct WidgetRequests {
    /// The widget was dragged to where this placement puts it.
    std::function<void(const Placement&)> move;
    /// Show it in the other family it offers.
    std::function<void(WidgetFamily)> resize;
    /// Take it off the desktop.
    std::function<void()> remove;
    /// Whether it may be taken off: the last widget stays.
    std::function<bool()> removable;
    /// Open the gallery.
    std::function<void()> editWidgets;
    /// Hand the keyboard to the next widget in reading order, or the one before.
    std::function<void(FocusDirection)> passKeyboard;
};

/// The menu of a placed widget: the other family the widget offers, "Remove widget" and "Edit
/// widgets…". Its items run the requests as they are chosen: a request that takes the widget away
/// must wait until the menu is done with it. It is built the first time it opens: most windows
/// never show theirs, and a start of fifty would otherwise build fifty.
class WidgetMenu {
public:
    WidgetMenu(GtkWidget* window, const Placement& placement, const WidgetRequests& requests);
    ~WidgetMenu();
    WidgetMenu(const WidgetMenu&) = delete;
    WidgetMenu& operator=(const WidgetMenu&) = delete;

    /// Opens the menu under the pointer for the click `trigger`, or at the window's top-left
    /// corner without one (the Menu key).
    void popUp(const GdkEvent* trigger);

private:
    void build();
    GtkWidget* addItem(const char* label, void (*activated)(GtkMenuItem*, gpointer));

    GtkWidget* window_;
    const WidgetRequests* requests_;
    /// The family the widget offers besides its own, if any.
    std::optional<WidgetFamily> otherFamily_;
    GObjectPointer<GtkWidget> menu_;
    GtkWidget* removeItem_ = nullptr;
    std::vector<SignalConnection> items_;
};

}  // namespace kelda
