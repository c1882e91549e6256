#include "desktop/windows/GalleryWindow.hpp"

#include <algorithm>
#include <string>

#include "platform/Localization.hpp"
#include "render/WidgetTile.hpp"

namespace kelda {

namespace {

// Room left above and below the gallery on its monitor, for panels and the title bar.
constexpr int monitorClearance = 160;
constexpr int spacing = 24;

const char* familyCaption(WidgetFamily family) {
    return family == WidgetFamily::systemSmall ? localizableKey("Small") : localizableKey("Medium");
}

/// The monitor the pointer is on, where the gallery opens.
GdkMonitor* monitorUnderPointer(GtkWidget* window) {
    GdkDisplay* display = gtk_widget_get_display(window);
    int x = 0;
    int y = 0;
    gdk_device_get_position(gdk_seat_get_pointer(gdk_display_get_default_seat(display)), nullptr, &x, &y);
    return gdk_display_get_monitor_at_point(display, x, y);
}

}  // namespace

GalleryWindow::GalleryWindow(GtkApplication* application, const std::vector<GlanceConfiguration>& widgets,
                             const GlanceProvider& provider, TimelineLoader& loader, const TileRenderer& renderer,
                             const Diagnostics& log, Chosen chosen, Opened opened)
    : loader_(&loader),
      renderer_(&renderer),
      log_(&log),
      chosen_(std::move(chosen)),
      opened_(std::move(opened)),
      window_(gtk_application_window_new(application)),
      entry_(std::make_shared<const GlanceEntry>(provider.placeholder({.isPreview = true}))) {
    GtkWindow* window = GTK_WINDOW(window_);
    const std::string title = localizedString(localizableKey("Widgets"));
    gtk_window_set_title(window, title.c_str());
    gtk_window_set_role(window, "gallery");
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    GtkWidget* header = gtk_header_bar_new();
    gtk_header_bar_set_title(GTK_HEADER_BAR(header), title.c_str());
    gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(header), TRUE);
    gtk_header_bar_set_decoration_layout(GTK_HEADER_BAR(header), ":close");
    gtk_window_set_titlebar(window, header);

    GtkWidget* list = gtk_box_new(GTK_ORIENTATION_VERTICAL, spacing);
    gtk_container_set_border_width(GTK_CONTAINER(list), spacing);
    GtkWidget* intro = gtk_label_new(localizedString(localizableKey(
        "Choose a widget to add it to your desktop. While this window is open, drag a widget to move it, or "
        "right-click it to change its size or remove it.")).c_str());
    gtk_label_set_line_wrap(GTK_LABEL(intro), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(intro), 60);
    gtk_label_set_xalign(GTK_LABEL(intro), 0);
    gtk_box_pack_start(GTK_BOX(list), intro, FALSE, FALSE, 0);
    for (const GlanceConfiguration& widget : widgets) addWidget(list, widget);

    scrolled_ = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled_), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_propagate_natural_width(GTK_SCROLLED_WINDOW(scrolled_), TRUE);
    gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(scrolled_), TRUE);
    gtk_container_add(GTK_CONTAINER(scrolled_), list);
    // A preview reached with Tab scrolls into view.
    gtk_container_set_focus_vadjustment(GTK_CONTAINER(list),
                                        gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scrolled_)));
    gtk_container_add(GTK_CONTAINER(window_), scrolled_);
    gtk_widget_show_all(header);
    gtk_widget_show_all(scrolled_);

    // Closed, it is only hidden, to open again as it was.
    connections_.emplace_back(window_, "delete-event", G_CALLBACK(gtk_widget_hide_on_delete), nullptr);
    connections_.emplace_back(window_, "key-press-event", G_CALLBACK(&GalleryWindow::keyPressed), this);
    connections_.emplace_back(window_, "notify::scale-factor", G_CALLBACK(&GalleryWindow::scaleChanged), this);
    connections_.emplace_back(window_, "show", G_CALLBACK(&GalleryWindow::shown), this);
    connections_.emplace_back(window_, "hide", G_CALLBACK(&GalleryWindow::hidden), this);
}

GalleryWindow::~GalleryWindow() {
    loader_->withdrawPreview();
    // Going with the host, it tells nobody that it closes.
    connections_.clear();
    gtk_widget_destroy(window_);
}

void GalleryWindow::addWidget(GtkWidget* list, const GlanceConfiguration& widget) {
    const std::string name = localizedString(widget.displayName);
    GtkWidget* section = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    GtkWidget* title = gtk_label_new(nullptr);
    const GlibText markup(g_markup_printf_escaped("<b>%s</b>", name.c_str()));
    gtk_label_set_markup(GTK_LABEL(title), markup.get());
    gtk_label_set_xalign(GTK_LABEL(title), 0);
    GtkWidget* description = gtk_label_new(localizedString(widget.description).c_str());
    gtk_label_set_line_wrap(GTK_LABEL(description), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(description), 60);
    gtk_label_set_xalign(GTK_LABEL(description), 0);
    gtk_style_context_add_class(gtk_widget_get_style_context(description), GTK_STYLE_CLASS_DIM_LABEL);
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    gtk_widget_set_halign(row, GTK_ALIGN_START);

    for (WidgetFamily family : widget.supportedFamilies) {
        const Size tile = widgetTile(family).size;
        const std::string caption = localizedString(familyCaption(family));
        GtkWidget* button = gtk_button_new();
        gtk_button_set_relief(GTK_BUTTON(button), GTK_RELIEF_NONE);
        GtkWidget* content = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
        GtkWidget* image = gtk_image_new();
        gtk_widget_set_size_request(image, static_cast<int>(tile.width), static_cast<int>(tile.height));
        gtk_box_pack_start(GTK_BOX(content), image, FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(content), gtk_label_new(caption.c_str()), FALSE, FALSE, 0);
        gtk_container_add(GTK_CONTAINER(button), content);
        atk_object_set_name(gtk_widget_get_accessible(button), (name + ", " + caption).c_str());
        previews_.push_back(std::make_unique<Preview>(Preview{this, &widget, family, button, image}));
        connections_.emplace_back(button, "clicked", G_CALLBACK(&GalleryWindow::clicked), previews_.back().get());
        gtk_box_pack_start(GTK_BOX(row), button, FALSE, FALSE, 0);
    }
    gtk_box_pack_start(GTK_BOX(section), title, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(section), description, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(section), row, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(list), section, FALSE, FALSE, 0);
}

void GalleryWindow::present() {
    if (!isOpen()) {
        if (GdkMonitor* monitor = monitorUnderPointer(window_)) {
            GdkRectangle area;
            gdk_monitor_get_workarea(monitor, &area);
            gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(scrolled_),
                                                       std::max(area.height - monitorClearance, 200));
        }
        drawPreviews();
        load();
        if (!previews_.empty()) gtk_widget_grab_focus(previews_.front()->button);
    }
    gtk_window_present(GTK_WINDOW(window_));
}

bool GalleryWindow::isOpen() const { return gtk_widget_get_visible(window_); }

void GalleryWindow::setScheme(ColorScheme scheme) {
    if (scheme == scheme_) return;
    scheme_ = scheme;
    if (isOpen()) drawPreviews();
}

void GalleryWindow::reload() {
    if (isOpen()) load();
}

void GalleryWindow::load() {
    // Reading the snapshot may take a while: the loader's thread keeps the windows drawing meanwhile.
    loader_->requestPreview([this](GlanceEntry entry) {
        entry_ = std::make_shared<const GlanceEntry>(std::move(entry));
        entryStyle_ = TextStyle::shown;
        drawPreviews();
    });
}

void GalleryWindow::drawPreviews() {
    const int scale = gtk_widget_get_scale_factor(window_);
    for (const auto& preview : previews_) {
        const View face = preview->widget->content(*entry_, Environment{preview->family, scheme_});
        const RenderedTile tile = renderer_->render(face, preview->family, scale, entryStyle_);
        cairo_surface_set_device_scale(tile.surface.get(), scale, scale);
        gtk_image_set_from_surface(GTK_IMAGE(preview->image), tile.surface.get());
    }
    log_->line(std::string("gallery ") + (entryStyle_ == TextStyle::redacted ? "placeholder " : "preview ") +
               std::string(schemeName(scheme_)));
}

void GalleryWindow::clicked(GtkButton*, gpointer data) {
    const auto* preview = static_cast<const Preview*>(data);
    GalleryWindow* self = preview->gallery;
    GdkMonitor* monitor =
        gdk_display_get_monitor_at_window(gtk_widget_get_display(self->window_), gtk_widget_get_window(self->window_));
    self->chosen_(*preview->widget, preview->family, monitor);
}

gboolean GalleryWindow::keyPressed(GtkWidget*, GdkEventKey* event, gpointer data) {
    if (event->keyval != GDK_KEY_Escape) return FALSE;
    gtk_widget_hide(static_cast<GalleryWindow*>(data)->window_);
    return TRUE;
}

void GalleryWindow::shown(GtkWidget*, gpointer self) { static_cast<GalleryWindow*>(self)->opened_(true); }

void GalleryWindow::hidden(GtkWidget*, gpointer self) { static_cast<GalleryWindow*>(self)->opened_(false); }

void GalleryWindow::scaleChanged(GObject*, GParamSpec*, gpointer data) {
    auto* self = static_cast<GalleryWindow*>(data);
    if (self->isOpen()) self->drawPreviews();
}

}  // namespace kelda
