// Five medium-sized tiles, each a rounded tile with five lines of text set by Pango: the least a
// GTK 3 program does to show what the host's five widgets show. bench/desktop-benchmarks.sh sets
// the host's start and memory beside it.
//
//   bare_gtk_text_windows [X Y]
#include <pango/pangocairo.h>

#include <numbers>

#include "BareWindows.hpp"

namespace {

constexpr double cornerRadius = 22;
constexpr double margin = 16;
constexpr const char* lines[] = {"To-dos  6, 1 overdue", "Call the lab about the invoice  10:30",
                                 "Review the August numbers", "Send Piet the scripts  16:00",
                                 "Renew the practice insurance  09:00"};

gboolean paint(GtkWidget*, cairo_t* context, gpointer) {
    constexpr double quarter = std::numbers::pi / 2;
    constexpr double right = kelda::bareTileWidth - cornerRadius;
    constexpr double bottom = kelda::bareTileHeight - cornerRadius;
    cairo_set_operator(context, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(context, 0, 0, 0, 0);
    cairo_paint(context);
    cairo_set_operator(context, CAIRO_OPERATOR_OVER);
    cairo_new_sub_path(context);
    cairo_arc(context, right, cornerRadius, cornerRadius, -quarter, 0);
    cairo_arc(context, right, bottom, cornerRadius, 0, quarter);
    cairo_arc(context, cornerRadius, bottom, cornerRadius, quarter, 2 * quarter);
    cairo_arc(context, cornerRadius, cornerRadius, cornerRadius, 2 * quarter, 3 * quarter);
    cairo_close_path(context);
    cairo_set_source_rgb(context, 0.97, 0.97, 0.98);
    cairo_fill(context);
    PangoLayout* layout = pango_cairo_create_layout(context);
    PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans 11");
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    cairo_set_source_rgb(context, 0.10, 0.10, 0.12);
    double y = margin;
    for (const char* line : lines) {
        pango_layout_set_text(layout, line, -1);
        cairo_move_to(context, margin, y);
        pango_cairo_show_layout(context, layout);
        int height = 0;
        pango_layout_get_pixel_size(layout, nullptr, &height);
        y += height + 6;
    }
    g_object_unref(layout);
    return TRUE;
}

}  // namespace

int main(int count, char** values) {
    return kelda::showBareWindows(count, values, "bare-gtk-text-windows", G_CALLBACK(paint));
}
