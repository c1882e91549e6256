#include "desktop/windows/WidgetWindowType.hpp"

#include "desktop/windows/AccessibleWidget.hpp"

// The window's GObject type, there to give its instances their accessible. It lives in the global
// namespace, as GObject's type macros expect.

struct KeldaWidgetWindow {
    GtkApplicationWindow parent;
};
struct KeldaWidgetWindowClass {
    GtkApplicationWindowClass parent_class;
};

G_DEFINE_TYPE(KeldaWidgetWindow, kelda_widget_window, GTK_TYPE_APPLICATION_WINDOW)

static void kelda_widget_window_init(KeldaWidgetWindow*) {}

static void kelda_widget_window_class_init(KeldaWidgetWindowClass* windowClass) {
    gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(windowClass), kelda::widgetAccessibleType());
}

namespace kelda {

GtkWidget* widgetWindowNew(GtkApplication* application) {
    return GTK_WIDGET(g_object_new(kelda_widget_window_get_type(), "application", application, nullptr));
}

}  // namespace kelda
