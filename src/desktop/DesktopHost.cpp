#include "desktop/DesktopHost.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "desktop/Appearance.hpp"
#include "desktop/HostBus.hpp"
#include "desktop/SnapshotWatch.hpp"
#include "desktop/TimelineLoader.hpp"
#include "desktop/VerboseLog.hpp"
#include "desktop/WallClockAlarm.hpp"
#include "desktop/WidgetTimeline.hpp"
#include "desktop/WidgetWindow.hpp"
#include "model/Container.hpp"

namespace kelda {

namespace {

// A widget whose first timeline takes longer than this shows the placeholder meanwhile.
constexpr guint placeholderDelayMilliseconds = 100;

constexpr const char* busInterfaceXml = R"(<node>
  <interface name='@'>
    <method name='ReloadAllTimelines'/>
    <method name='ReloadTimelines'><arg type='s' name='kind' direction='in'/></method>
  </interface>
</node>)";

/// One widget on the desktop: its window, and the timeline that feeds it.
struct PlacedWidget {
    PlacedWidget(GtkApplication* application, const Placement& placed, const TileRenderer& renderer,
                 const VerboseLog& log, const Clock& providerClock, WidgetTimeline::Request request)
        : placement(placed),
          window(application, placed, renderer, log),
          alarm([this] { timeline.wake(); }),
          timeline(providerClock, systemClock(), alarm, std::move(request),
                   [this](std::shared_ptr<const GlanceEntry> entry) {
                       window.show(std::move(entry), EntryRole::timeline);
                   }) {}

    Placement placement;
    WidgetWindow window;
    TimerAlarm alarm;
    WidgetTimeline timeline;
};

/// Everything the running host holds, built once the application has started.
class DesktopHost {
public:
    DesktopHost(GtkApplication* application, HostSettings settings, std::optional<SchemeSetting> schemeOverride,
                bool verbose, const Clock& providerClock)
        : application_(application),
          settings_(std::move(settings)),
          log_(verbose),
          provider_(providerClock),
          loader_(provider_, [this](std::size_t widget, std::uint64_t ticket, TimelineLoader::SharedTimeline timeline) {
              applyTimeline(widget, ticket, std::move(timeline));
          }) {
        const SchemeSetting scheme = schemeOverride.value_or(settings_.scheme);
        if (scheme == SchemeSetting::automatic) {
            appearance_.emplace(g_application_get_dbus_connection(G_APPLICATION(application)),
                                [this] { applyScheme(); });
        }
        fixedScheme_ = scheme == SchemeSetting::dark ? ColorScheme::dark : ColorScheme::light;
        for (const Placement& placement : settings_.placements) {
            const std::size_t index = widgets_.size();
            widgets_.push_back(std::make_unique<PlacedWidget>(
                application, placement, renderer_, log_, providerClock,
                [this, index](std::uint64_t ticket) { loader_.request(index, ticket); }));
        }
        applyScheme();
        if (const std::optional<std::filesystem::path> container = containerLocation()) {
            watch_.emplace(*container, [this] { reloadAll(); });
        }
        registerOnBus();
        reloadAll();
        placeholderTimer_ = g_timeout_add(placeholderDelayMilliseconds, &DesktopHost::showPlaceholders, this);
    }

    ~DesktopHost() {
        if (placeholderTimer_) g_source_remove(placeholderTimer_);
        if (busRegistration_) {
            g_dbus_connection_unregister_object(g_application_get_dbus_connection(G_APPLICATION(application_)),
                                                busRegistration_);
        }
    }

    void reloadAll() {
        for (const auto& widget : widgets_) widget->timeline.reload();
    }

    /// Reloads the widgets of `kind` (whole or suffix); false when no widget of the bundle has it.
    bool reload(std::string_view kind) {
        bool known = false;
        for (const auto& widget : widgets_) {
            const std::string& placed = widget->placement.widget->kind;
            if (placed == kind || kindSuffix(placed) == kind) {
                widget->timeline.reload();
                known = true;
            }
        }
        return known;
    }

private:
    void applyTimeline(std::size_t index, std::uint64_t ticket, TimelineLoader::SharedTimeline timeline) {
        PlacedWidget& widget = *widgets_[index];
        log_.line("load " + widget.window.role() + (timeline->entries.front().snapshot ? " snapshot" : " none"));
        loader_.release(widget.timeline.deliver(ticket, std::move(timeline)));
    }

    void applyScheme() {
        const ColorScheme scheme = appearance_ ? appearance_->scheme() : fixedScheme_;
        for (const auto& widget : widgets_) widget->window.setScheme(scheme);
    }

    static gboolean showPlaceholders(gpointer data) {
        auto* self = static_cast<DesktopHost*>(data);
        self->placeholderTimer_ = 0;
        const auto placeholder = std::make_shared<const GlanceEntry>(self->provider_.placeholder({.isPreview = false}));
        for (const auto& widget : self->widgets_) {
            if (!widget->timeline.hasTimeline()) widget->window.show(placeholder, EntryRole::placeholder);
        }
        return G_SOURCE_REMOVE;
    }

    void registerOnBus() {
        GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(application_));
        if (!bus) return;
        const std::string id = hostApplicationId();
        std::string xml = busInterfaceXml;
        xml.replace(xml.find('@'), 1, id);
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml.c_str(), nullptr);
        static const GDBusInterfaceVTable vtable{&DesktopHost::busCall, nullptr, nullptr, {}};
        busRegistration_ = g_dbus_connection_register_object(bus, hostObjectPath().c_str(), node->interfaces[0],
                                                             &vtable, this, nullptr, nullptr);
        g_dbus_node_info_unref(node);
    }

    static void busCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                        GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
        auto* self = static_cast<DesktopHost*>(data);
        if (std::string_view(method) == "ReloadAllTimelines") {
            self->reloadAll();
            g_dbus_method_invocation_return_value(invocation, nullptr);
            return;
        }
        const gchar* kind = nullptr;
        g_variant_get(parameters, "(&s)", &kind);
        if (self->reload(kind)) {
            g_dbus_method_invocation_return_value(invocation, nullptr);
        } else {
            g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                                  "no widget of kind '%s' is placed", kind);
        }
    }

    GtkApplication* application_;
    HostSettings settings_;
    VerboseLog log_;
    GlanceProvider provider_;
    TileRenderer renderer_;
    std::optional<Appearance> appearance_;
    ColorScheme fixedScheme_ = ColorScheme::light;
    std::vector<std::unique_ptr<PlacedWidget>> widgets_;
    std::optional<SnapshotWatch> watch_;
    guint placeholderTimer_ = 0;
    guint busRegistration_ = 0;
    // Last, so that it stops before anything it delivers to goes.
    TimelineLoader loader_;
};

struct RunState {
    HostSettings settings;
    const HostOptions* options;
    const Clock* providerClock;
    std::unique_ptr<DesktopHost> host;
};

gboolean quit(gpointer application) {
    g_application_quit(G_APPLICATION(application));
    return G_SOURCE_CONTINUE;
}

}  // namespace

int runDesktopHost(const std::vector<GlanceConfiguration>& widgets, const HostOptions& options,
                   const Clock& providerClock, std::ostream& err) {
    const std::filesystem::path config = options.config.value_or(defaultHostSettingsPath());
    auto read = readHostSettings(config, widgets);
    if (auto* fault = std::get_if<HostSettingsError>(&read)) {
        err << "kelda-widgets: " << fault->message << "\n";
        return 2;
    }
    g_set_prgname("kelda-widgets");
    if (!gtk_init_check(nullptr, nullptr)) {
        const char* display = g_getenv("WAYLAND_DISPLAY") ? g_getenv("WAYLAND_DISPLAY") : g_getenv("DISPLAY");
        err << "kelda-widgets: cannot open the display"
            << (display ? " " + std::string(display) : std::string(" (neither WAYLAND_DISPLAY nor DISPLAY is set)"))
            << "\n";
        return 1;
    }
    // After GTK's start, which would otherwise name the class after the program, capitalized.
    gdk_set_program_class("kelda-widgets");

    RunState state{std::get<HostSettings>(std::move(read)), &options, &providerClock, nullptr};
    GtkApplication* application = gtk_application_new(hostApplicationId().c_str(), G_APPLICATION_DEFAULT_FLAGS);
    // The first activation starts the widgets; a later one comes from a second host handing over.
    g_signal_connect(application, "activate", G_CALLBACK(+[](GApplication* app, gpointer data) {
                         auto* run = static_cast<RunState*>(data);
                         if (run->host) {
                             run->host->reloadAll();
                             return;
                         }
                         g_application_hold(app);
                         run->host = std::make_unique<DesktopHost>(GTK_APPLICATION(app), run->settings,
                                                                   run->options->scheme, run->options->verbose,
                                                                   *run->providerClock);
                     }),
                     &state);
    g_signal_connect(application, "shutdown", G_CALLBACK(+[](GApplication*, gpointer data) {
                         static_cast<RunState*>(data)->host.reset();
                     }),
                     &state);
    const guint interrupt = g_unix_signal_add(SIGINT, &quit, application);
    const guint terminate = g_unix_signal_add(SIGTERM, &quit, application);
    const int status = g_application_run(G_APPLICATION(application), 0, nullptr);
    g_source_remove(interrupt);
    g_source_remove(terminate);
    g_object_unref(application);
    return status;
}

}  // namespace kelda
