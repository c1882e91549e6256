#pragma once

#include <gtk/gtk.h>

namespace kelda {

/// A new window for one widget on the desktop, of a type of its own whose accessible shows
/// assistive technology what the drawn tile holds (AccessibleWidget).
GtkWidget* widgetWindowNew(GtkApplication* application);

}  // namespace kelda
