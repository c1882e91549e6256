/*
 * Passes GDK's "closed" signal for a display on to the owner's callback as a line naming that
 * display.
 */
#include "desktop/display/DisplayLoss.hpp"

#include <utility>

#include "desktop/base/QuotedText.hpp"

namespace kelda {

DisplayLoss::DisplayLoss(GdkDisplay* display, std::function<void(const std::string& what)> lost)
    : lost_(std::move(lost)) {
    // With a null display nothing is connected, so `lost` is never called.
    if (display) closed_ = SignalConnection(display, "closed", G_CALLBACK(&DisplayLoss::closed), this);
}

void DisplayLoss::closed(GObject* display, gboolean isError, gpointer data) {
    // A close without an error is passed over.
    if (isError) static_cast<DisplayLoss*>(data)->lost_(lostDisplayLine(GDK_DISPLAY(display)));
}

std::string lostDisplayLine(GdkDisplay* display) {
    return "lost the display " + quotedText(gdk_display_get_name(display));
}

}  // namespace kelda
