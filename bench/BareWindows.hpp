#pragma once

// The least a GTK 3 program does to show five medium-sized tiles: five undecorated 364 × 170
// windows, side by side from the origin given on the command line ([X Y]), each drawn by `paint`.
#include <gtk/gtk.h>

#include <cstdlib>

namespace kelda {

constexpr int bareTileWidth = 364;
constexpr int bareTileHeight = 170;

inline int showBareWindows(int count, char** values, const char* name, GCallback paint) {
    constexpr int windowCount = 5;
    g_set_prgname(name);
    gtk_init(&count, &values);
    const int left = count > 2 ? std::atoi(values[1]) : 0;
    const int top = count > 2 ? std::atoi(values[2]) : 0;
    for (int index = 0; index < windowCount; ++index) {
        GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
        gtk_window_set_default_size(GTK_WINDOW(window), bareTileWidth, bareTileHeight);
        gtk_widget_set_app_paintable(window, TRUE);
        gtk_window_move(GTK_WINDOW(window), left, top + index * (bareTileHeight + 10));
        g_signal_connect(window, "draw", paint, nullptr);
        g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
        gtk_widget_show(window);
    }
    gtk_main();
    return 0;
}

}  // namespace kelda
