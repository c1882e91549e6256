#pragma once

#include <gdk/gdk.h>

#include <functional>
#include <string>

#include "utility/glib/GlibHandles.hpp"

namespace kelda {

/// Tells when the display closes on an error, which GDK would otherwise end the application for
/// without the line a person needs: "lost the display :0"; the one told then ends the application
/// with a failure, so that a supervisor restarting on failure starts it again. A broken X11
/// connection cannot be outlived, and the X11 surface tells of it itself (X11ConnectionLoss).
class DisplayLoss {
public:
    /// `display` may be null, when there is nothing to watch.
    DisplayLoss(GdkDisplay* display, std::function<void(const std::string& what)> lost);
    DisplayLoss(const DisplayLoss&) = delete;
    DisplayLoss& operator=(const DisplayLoss&) = delete;

private:
    static void closed(GObject* display, gboolean isError, gpointer data);

    std::function<void(const std::string&)> lost_;
    SignalConnection closed_;
};

/// The line telling that `display` is lost: "lost the display :0".
std::string lostDisplayLine(GdkDisplay* display);

}  // namespace kelda
