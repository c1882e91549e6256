// The least a GTK 3 program does to show five medium-sized tiles: five undecorated 364 × 170
// windows painted one plain colour, side by side from the given origin. bench/desktop-benchmarks.sh
// sets the host's start, memory and idle wake-ups beside it.
//
//   bare_gtk_windows [X Y]
#include <gtk/gtk.h>

#include <cstdlib>

namespace kelda {

namespace {

constexpr int tileWidth = 364;
constexpr int tileHeight = 170;
constexpr int windowCount = 5;

gboolean paint(GtkWidget*, cairo_t* context, gpointer) {
    cairo_set_source_rgb(context, 0.20, 0.40, 0.80);
    cairo_paint(context);
    return TRUE;
}

}  // namespace

}  // namespace kelda

int main(int count, char** values) {
    g_set_prgname("bare-gtk-windows");
    gtk_init(&count, &values);
    const int left = count > 2 ? std::atoi(values[1]) : 0;
    const int top = count > 2 ? std::atoi(values[2]) : 0;
    for (int index = 0; index < kelda::windowCount; ++index) {
        GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
        gtk_window_set_default_size(GTK_WINDOW(window), kelda::tileWidth, kelda::tileHeight);
        gtk_widget_set_app_paintable(window, TRUE);
        gtk_window_move(GTK_WINDOW(window), left, top + index * (kelda::tileHeight + 10));
        g_signal_connect(window, "draw", G_CALLBACK(kelda::paint), nullptr);
        g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
        gtk_widget_show(window);
    }
    gtk_main();
    return 0;
}
