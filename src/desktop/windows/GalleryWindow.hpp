#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <vector>

#include "desktop/base/Diagnostics.hpp"
#include "desktop/scheduling/TimelineLoader.hpp"
#include "render/TileRenderer.hpp"
#include "timeline/GlanceEntry.hpp"
#include "utility/glib/GlibHandles.hpp"
#include "widgets/KELDAWidgets.hpp"

namespace kelda {

/// The gallery: the bundle's widgets in order, each with its gallery name and description and a
/// preview for each family it offers, drawn from the provider's preview entry in the current
/// colour scheme. Choosing a preview, by pointer or by keyboard, asks for that widget on the
/// monitor the gallery is on. Escape or the close button hides it; it is kept for the next time.
class GalleryWindow {
public:
    /// A preview was chosen.
    using Chosen = std::function<void(const GlanceConfiguration& widget, WidgetFamily family, GdkMonitor* monitor)>;
    /// The gallery opened (true) or closed (false).
    using Opened = std::function<void(bool open)>;

    GalleryWindow(GtkApplication* application, const std::vector<GlanceConfiguration>& widgets,
                  const GlanceProvider& provider, TimelineLoader& loader, const TileRenderer& renderer,
                  const Diagnostics& log, Chosen chosen, Opened opened);
    ~GalleryWindow();
    GalleryWindow(const GalleryWindow&) = delete;
    GalleryWindow& operator=(const GalleryWindow&) = delete;

    /// Opens the gallery with a fresh preview entry, or brings it to the front when open.
    void present();
    bool isOpen() const;
    /// Draws the previews in `scheme` from now on.
    void setScheme(ColorScheme scheme);
    /// Asks for the preview entry again, as the snapshot changed; nothing while closed.
    void reload();

private:
    /// One preview's button, and what choosing it asks for.
    struct Preview {
        GalleryWindow* gallery;
        const GlanceConfiguration* widget;
        WidgetFamily family;
        GtkWidget* button;
        GtkWidget* image;
    };

    void addWidget(GtkWidget* list, const GlanceConfiguration& widget);
    /// Asks the loader for the preview entry, dropping an earlier request.
    void load();
    /// Draws every preview from the entry on show, at the window's scale.
    void drawPreviews();

    static void clicked(GtkButton*, gpointer preview);
    static gboolean keyPressed(GtkWidget*, GdkEventKey* event, gpointer self);
    static void scaleChanged(GObject*, GParamSpec*, gpointer self);
    static void shown(GtkWidget*, gpointer self);
    static void hidden(GtkWidget*, gpointer self);

    TimelineLoader* loader_;
    const TileRenderer* renderer_;
    const Diagnostics* log_;
    Chosen chosen_;
    Opened opened_;
    GtkWidget* window_;
    GtkWidget* scrolled_ = nullptr;
    std::vector<std::unique_ptr<Preview>> previews_;
    ColorScheme scheme_ = ColorScheme::light;
    /// The preview entry, or the placeholder until it came, drawn with its texts redacted.
    std::shared_ptr<const GlanceEntry> entry_;
    TextStyle entryStyle_ = TextStyle::redacted;
    std::vector<SignalConnection> connections_;
};

}  // namespace kelda
