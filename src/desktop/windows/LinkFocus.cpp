/*
 * Moves the keyboard focus among the links of a widget's face and keeps it through a change of
 * face. The focus is an index into the content that the accessible holds, or none, so the two must
 * change together: follow() replaces both in order. Each change goes through setFocus, which tells
 * assistive technology, and showFocus adds the redraw of the ring.
 */
#include "desktop/windows/LinkFocus.hpp"

#include <utility>

#include "desktop/display/LaunchContext.hpp"
#include "desktop/session/LinkOpener.hpp"
#include "desktop/windows/KeyboardFocus.hpp"

namespace kelda {

LinkFocus::LinkFocus(GtkWidget* window, AccessibleWidget& accessible) : window_(window), accessible_(&accessible) {}

void LinkFocus::follow(AccessibleContent content) {
    const AccessibleContent& shown = accessible_->content();
    if (content == shown) return;
    // With the focus on element 2 and the same link now at 4, this gives 4: the focus is dropped,
    // the content replaced, then 4 focused.
    const std::optional<std::size_t> focus =
        focused_ ? linkAfterChange(content, shown.elements[*focused_], *focused_) : std::nullopt;
    // A focused child that stays as it was keeps the focus without a word; any other loses it first.
    if (!focus || focus != focused_ || content.elements[*focus] != shown.elements[*focus]) setFocus(std::nullopt);
    accessible_->show(std::move(content));
    setFocus(focus);
}

bool LinkFocus::keyPressed(const GdkEventKey& event) {
    // Combinations with other modifiers are the desktop's shortcuts.
    if (event.state & (GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK)) return false;
    const AccessibleContent& content = accessible_->content();
    switch (event.keyval) {
    case GDK_KEY_Tab:
    case GDK_KEY_KP_Tab:
    case GDK_KEY_ISO_Left_Tab: {
        const bool backward = event.keyval == GDK_KEY_ISO_Left_Tab || (event.state & GDK_SHIFT_MASK);
        showFocus(nextLink(content, focused_, backward ? FocusDirection::backward : FocusDirection::forward));
        return true;
    }
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
    case GDK_KEY_space:
    case GDK_KEY_KP_Space:
        // Only links get the focus, as nextLink and linkAfterChange return nothing else, so the
        // URL is read without a check.
        if (focused_) openLink(*content.elements[*focused_].url, displayLaunchContext().get());
        return true;
    default:
        return false;
    }
}

void LinkFocus::focusFirst() {
    if (!focused_) showFocus(nextLink(accessible_->content(), std::nullopt, FocusDirection::forward));
}

void LinkFocus::dropFocus() { showFocus(std::nullopt); }

void LinkFocus::drawRing(cairo_t* context) const {
    if (focused_) drawFocusRing(context, accessible_->content().elements[*focused_]);
}

void LinkFocus::setFocus(std::optional<std::size_t> link) {
    if (link == focused_) return;
    // The exchange stores the new index before the accessible is told, and passes the old one on.
    accessible_->tellFocusMoved(std::exchange(focused_, link), link);
}

void LinkFocus::showFocus(std::optional<std::size_t> link) {
    if (link == focused_) return;
    setFocus(link);
    gtk_widget_queue_draw(window_);
}

}  // namespace kelda
