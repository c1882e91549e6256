// Five medium-sized tiles painted one plain colour. bench/desktop-benchmarks.sh sets the host's
// start, memory and idle wake-ups beside it.
//
//   bare_gtk_windows [X Y]
#include "BareWindows.hpp"

namespace {

gboolean paint(GtkWidget*, cairo_t* context, gpointer) {
    cairo_set_source_rgb(context, 0.20, 0.40, 0.80);
    cairo_paint(context);
    return TRUE;
}

}  // namespace

int main(int count, char** values) { return kelda::showBareWindows(count, values, "bare-gtk-windows", G_CALLBACK(paint)); }
