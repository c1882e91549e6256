#include "desktop/DesktopHost.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "desktop/windows/Appearance.hpp"
#include "desktop/placement/Arrangement.hpp"
#include "desktop/windows/DisplayBackend.hpp"
#include "desktop/windows/DesktopMonitors.hpp"
#include "desktop/session/FileWatch.hpp"
#include "desktop/windows/GalleryWindow.hpp"
#include "desktop/session/HostBus.hpp"
#include "desktop/base/OpenForWriting.hpp"
#include "desktop/placement/PlacementFile.hpp"
#include "desktop/windows/SessionLoss.hpp"
#include "desktop/scheduling/TimelineLoader.hpp"
#include "desktop/base/VerboseLog.hpp"
#include "desktop/scheduling/WallClockAlarm.hpp"
#include "desktop/scheduling/WidgetTimeline.hpp"
#include "desktop/windows/WidgetSurface.hpp"
#include "desktop/windows/WidgetWindow.hpp"
#include "model/Container.hpp"

namespace kelda {

namespace {

// A widget whose first timeline takes longer than this shows the placeholder meanwhile.
constexpr guint placeholderDelayMilliseconds = 100;
// How often a change waiting for host.ini to be closed by its writer tries again.
constexpr guint saveRetryMilliseconds = 200;

// How often a reload waiting for the writer of glance.json looks whether it is done.
constexpr guint writerPollMilliseconds = 100;

constexpr const char* busInterfaceXml = R"(<node>
  <interface name='@'>
    <method name='ReloadAllTimelines'/>
    <method name='ReloadTimelines'><arg type='s' name='kind' direction='in'/></method>
    <method name='ShowGallery'/>
  </interface>
</node>)";

/// One widget on the desktop: its window, and the timeline that feeds it. Its id stays while it
/// is on the desktop, wherever it moves in the list.
struct PlacedWidget {
    PlacedWidget(std::size_t widgetId, GtkApplication* application, const WidgetSurface& surface,
                 const Placement& placed, const TileRenderer& renderer, const VerboseLog& log, const Clock& providerClock,
                 AlarmClock& alarmClock, WidgetTimeline::Request request, WidgetRequests requests)
        : id(widgetId),
          window(application, surface, placed, renderer, log, std::move(requests)),
          alarm(alarmClock, [this] { timeline.wake(); }),
          timeline(providerClock, systemClock(), alarm, std::move(request),
                   [this](std::shared_ptr<const GlanceEntry> entry) {
                       window.show(std::move(entry), EntryRole::timeline);
                   }) {}

    std::size_t id;
    WidgetWindow window;
    AlarmClock::Alarm alarm;
    WidgetTimeline timeline;
};

/// The placements with the one in `placement`'s group replaced by it.
std::vector<Placement> replaced(std::vector<Placement> placements, const Placement& placement) {
    std::ranges::replace_if(placements, [&](const Placement& each) { return each.group == placement.group; },
                            placement);
    return placements;
}

/// Everything the running host holds, built once the application has started. The desktop shows
/// `settings_`, but for a widget being dragged; every change made on the desktop is saved to
/// host.ini at once, and a change to host.ini made elsewhere is shown at once.
class DesktopHost {
public:
    DesktopHost(GtkApplication* application, const std::vector<GlanceConfiguration>& bundle,
                std::filesystem::path config, HostSettings settings, std::optional<SchemeSetting> schemeOverride,
                bool verbose, const Clock& providerClock, std::ostream& err)
        : application_(application),
          bundle_(&bundle),
          config_(std::move(config)),
          settings_(std::move(settings)),
          schemeOverride_(schemeOverride),
          log_(verbose),
          err_(&err),
          providerClock_(&providerClock),
          provider_(providerClock),
          loader_(provider_, [this](std::size_t widget, std::uint64_t ticket, TimelineLoader::SharedTimeline timeline) {
              applyTimeline(widget, ticket, std::move(timeline));
          }) {
        followSchemeSetting();
        arrange(settings_.placements);
        if (const std::optional<std::filesystem::path> container = containerLocation()) {
            snapshot_ = *container / "glance.json";
            snapshotWatch_.emplace(*snapshot_, [this] { reloadAll(); });
        }
        settingsWatch_.emplace(config_, [this] { settingsFileChanged(); });
        registerOnBus();
    }

    ~DesktopHost() {
        if (placeholderTimer_) g_source_remove(placeholderTimer_);
        if (laterSource_) g_source_remove(laterSource_);
        if (writerTimer_) g_source_remove(writerTimer_);
        if (saveTimer_) g_source_remove(saveTimer_);
        if (busRegistration_) {
            g_dbus_connection_unregister_object(g_application_get_dbus_connection(G_APPLICATION(application_)),
                                                busRegistration_);
        }
    }

    void reloadAll() {
        for (const auto& widget : widgets_) widget->timeline.reload();
        if (gallery_) gallery_->reload();
    }

    /// Reloads every timeline as asked, now or, while glance.json is held open for writing, once
    /// its writer is done: read now, half a snapshot would show as signed out.
    void reloadAllWhenWritten() {
        if (!snapshotBeingWritten()) {
            reloadAll();
        } else if (!writerTimer_) {
            writerTimer_ = g_timeout_add(writerPollMilliseconds, &DesktopHost::pollWriter, this);
        }
    }

    /// Reloads the widgets of `kind` (whole or suffix) as asked, as `reloadAllWhenWritten()` does;
    /// false when no widget placed has it.
    bool reloadWhenWritten(std::string_view kind) {
        std::vector<PlacedWidget*> chosen;
        for (const auto& widget : widgets_) {
            const std::string& placed = widget->window.placement().widget->kind;
            if (placed == kind || kindSuffix(placed) == kind) chosen.push_back(widget.get());
        }
        if (chosen.empty()) return false;
        // The writer's close reloads everything: the snapshot is one for every widget.
        if (snapshotBeingWritten()) {
            reloadAllWhenWritten();
        } else {
            for (PlacedWidget* widget : chosen) widget->timeline.reload();
        }
        return true;
    }

    /// Reads host.ini again and reloads every timeline, as a daemon does on SIGHUP.
    void refresh() {
        settingsFileChanged();
        reloadAllWhenWritten();
    }

    void showGallery() {
        if (!gallery_) {
            gallery_.emplace(
                application_, *bundle_, provider_, renderer_, log_,
                [this](const GlanceConfiguration& widget, WidgetFamily family, GdkMonitor* monitor) {
                    add(widget, family, monitor);
                },
                [this](bool open) {
                    for (const auto& widget : widgets_) widget->window.setArranging(open);
                });
            gallery_->setScheme(scheme());
        }
        gallery_->present();
    }

private:
    // The desktop and host.ini

    /// Brings the desktop to `placements`, in their order, as many as it holds: a widget placed as
    /// before keeps its window and timeline and moves if need be; the others come and go.
    void arrange(const std::vector<Placement>& placements) {
        const std::optional<std::string> leftOff = leftOffDesktop(placements);
        if (leftOff && leftOff != leftOff_) {
            *err_ << "kelda-widgets: " << config_.string() << ": " << *leftOff << std::endl;
        }
        leftOff_ = leftOff;
        // The widgets on the desktop by group, which names one placement.
        std::unordered_map<std::string, std::unique_ptr<PlacedWidget>*> shown;
        for (std::unique_ptr<PlacedWidget>& widget : widgets_) shown.emplace(widget->window.placement().group, &widget);
        std::vector<std::unique_ptr<PlacedWidget>> arranged;
        for (const Placement& placement : placedOnDesktop(placements)) {
            const auto found = shown.find(placement.group);
            std::unique_ptr<PlacedWidget>* kept = found == shown.end() ? nullptr : found->second;
            if (!kept || !*kept || (*kept)->window.placement().widget != placement.widget ||
                (*kept)->window.placement().family != placement.family) {
                arranged.push_back(place(placement));
                continue;
            }
            if ((*kept)->window.placement() != placement) (*kept)->window.setPlacement(placement);
            arranged.push_back(std::move(*kept));
        }
        widgets_ = std::move(arranged);
    }

    std::unique_ptr<PlacedWidget> place(const Placement& placement) {
        const std::size_t id = nextWidgetId_++;
        // Requests that take the window away wait until its menu is done with it.
        WidgetRequests requests{
            .move = [this](const Placement& dropped) { change(replaced(settings_.placements, dropped)); },
            .resize = [this, id](WidgetFamily family) { later([this, id, family] { resize(id, family); }); },
            .remove = [this, id] { later([this, id] { remove(id); }); },
            .removable = [this] { return widgets_.size() > 1; },
            .editWidgets = [this] { showGallery(); }};
        auto widget = std::make_unique<PlacedWidget>(
            id, application_, *surface_, placement, renderer_, log_, *providerClock_, alarmClock_,
            [this, id](std::uint64_t ticket) { loader_.request(id, ticket); }, std::move(requests));
        widget->window.setScheme(scheme());
        widget->window.setArranging(gallery_ && gallery_->isOpen());
        widget->timeline.reload();
        if (!placeholderTimer_) {
            placeholderTimer_ = g_timeout_add(placeholderDelayMilliseconds, &DesktopHost::showPlaceholders, this);
        }
        return widget;
    }

    /// Shows `after` on the desktop and saves it; when it cannot be saved, it is shown all the same.
    void change(std::vector<Placement> after) {
        if (after == settings_.placements) return;
        arrange(after);
        if (!unsavedFrom_) unsavedFrom_ = settings_.placements;
        settings_.placements = std::move(after);
        save();
    }

    /// Saves the change from `unsavedFrom_` to the desktop on top of host.ini as it is now, and shows
    /// what the file then says. While someone holds the file open for writing, the change waits.
    void save() {
        if (!unsavedFrom_) return;
        auto saved = saveHostSettings(config_, *unsavedFrom_, settings_.placements, *bundle_);
        if (std::holds_alternative<HostSettingsBusy>(saved)) {
            if (!saveTimer_) saveTimer_ = g_timeout_add(saveRetryMilliseconds, &DesktopHost::retrySave, this);
            return;
        }
        unsavedFrom_.reset();
        if (const auto* fault = std::get_if<HostSettingsError>(&saved)) {
            *err_ << "kelda-widgets: " << fault->message << std::endl;
            return;
        }
        follow(std::get<HostSettings>(std::move(saved)));
    }

    static gboolean retrySave(gpointer data) {
        auto* self = static_cast<DesktopHost*>(data);
        self->saveTimer_ = 0;
        self->save();
        return G_SOURCE_REMOVE;
    }

    PlacedWidget* findWidget(std::size_t id) const {
        const auto found = std::ranges::find(widgets_, id, &PlacedWidget::id);
        return found == widgets_.end() ? nullptr : found->get();
    }

    void resize(std::size_t id, WidgetFamily family) {
        if (const PlacedWidget* widget = findWidget(id)) {
            Placement resized = widget->window.placement();
            resized.family = family;
            change(replaced(settings_.placements, resized));
        }
    }

    void remove(std::size_t id) {
        if (const PlacedWidget* widget = findWidget(id)) {
            std::vector<Placement> after = settings_.placements;
            std::erase_if(after, [&](const Placement& each) { return each.group == widget->window.placement().group; });
            change(std::move(after));
        }
    }

    /// Places `widget` in `family` at the first free spot on `monitor`, the primary one when null.
    void add(const GlanceConfiguration& widget, WidgetFamily family, GdkMonitor* monitor) {
        GdkDisplay* display = gdk_display_get_default();
        if (!monitor) monitor = placementMonitor(display, Placement{});
        if (!monitor) return;
        std::vector<Rect> taken;
        for (const Placement& placed : placedOnDesktop(settings_.placements)) {
            taken.push_back(tileFrame(placed, monitorArea(placementMonitor(display, placed))));
        }
        const Placement wanted{.group = freeGroupName(widget),
                               .widget = &widget,
                               .family = family,
                               .monitor = placementMonitorIndex(display, monitor)};
        // A full monitor still takes the widget, in the corner the search starts from.
        Placement placement = wanted;
        placement.anchor = Anchor::topRight;
        placement.x = placement.y = arrangementMargin;
        std::vector<Placement> after = settings_.placements;
        after.push_back(firstFreeSpot(wanted, monitorArea(monitor), taken).value_or(placement));
        change(std::move(after));
    }

    /// The kind's suffix, or the first of "todos 2", "todos 3", … that no group has.
    std::string freeGroupName(const GlanceConfiguration& widget) const {
        std::unordered_set<std::string_view> taken;
        for (const Placement& placement : settings_.placements) taken.insert(placement.group);
        const std::string suffix = kindSuffix(widget.kind);
        std::string name = suffix;
        for (int number = 2; taken.contains(name); ++number) name = suffix + " " + std::to_string(number);
        return name;
    }

    /// Follows host.ini as changed by hand; the host's own writes come back here too, and change nothing.
    void settingsFileChanged() {
        // A writer still at it is heard from again once it closes the file.
        if (openForWriting(config_)) return;
        auto read = readHostSettings(config_, *bundle_);
        const auto* fault = std::get_if<HostSettingsError>(&read);
        if (fault) *err_ << "kelda-widgets: " << fault->message << std::endl;
        // A change waiting to be saved goes on top of the file as it is now, which it then follows.
        if (unsavedFrom_) {
            save();
        } else if (!fault) {
            follow(std::get<HostSettings>(std::move(read)));
        }
    }

    /// Brings the desktop and the scheme to `settings`.
    void follow(HostSettings settings) {
        if (settings == settings_) return;
        arrange(settings.placements);
        const bool schemeChanged = settings.scheme != settings_.scheme;
        settings_ = std::move(settings);
        if (schemeChanged) followSchemeSetting();
    }

    /// Runs `work` once the event being handled is done with.
    void later(std::function<void()> work) {
        pending_.push_back(std::move(work));
        if (!laterSource_) laterSource_ = g_idle_add(&DesktopHost::runLater, this);
    }

    static gboolean runLater(gpointer data) {
        auto* self = static_cast<DesktopHost*>(data);
        self->laterSource_ = 0;
        const std::vector<std::function<void()>> pending = std::exchange(self->pending_, {});
        for (const auto& work : pending) work();
        return G_SOURCE_REMOVE;
    }

    // Timelines and appearance

    void applyTimeline(std::size_t id, std::uint64_t ticket, TimelineLoader::SharedTimeline timeline) {
        PlacedWidget* widget = findWidget(id);
        if (!widget) {
            loader_.release(std::move(timeline));  // taken off the desktop while it loaded
            return;
        }
        log_.line("load " + widget->window.role() + (timeline->entries.front().snapshot ? " snapshot" : " none"));
        loader_.release(widget->timeline.deliver(ticket, std::move(timeline)));
    }

    void followSchemeSetting() {
        const SchemeSetting setting = schemeOverride_.value_or(settings_.scheme);
        if (setting == SchemeSetting::automatic) {
            if (!appearance_) {
                appearance_.emplace(g_application_get_dbus_connection(G_APPLICATION(application_)),
                                    [this] { applyScheme(); });
            }
        } else {
            appearance_.reset();
            fixedScheme_ = setting == SchemeSetting::dark ? ColorScheme::dark : ColorScheme::light;
        }
        applyScheme();
    }

    ColorScheme scheme() const { return appearance_ ? appearance_->scheme() : fixedScheme_; }

    void applyScheme() {
        const ColorScheme now = scheme();
        for (const auto& widget : widgets_) widget->window.setScheme(now);
        if (gallery_) gallery_->setScheme(now);
        // The gallery and the menus in the same scheme, as GTK draws them. Set only when it differs,
        // so that where the scheme comes from this very setting, it goes on following the desktop.
        GtkSettings* gtkSettings = gtk_settings_get_default();
        gboolean dark = FALSE;
        g_object_get(gtkSettings, "gtk-application-prefer-dark-theme", &dark, nullptr);
        if (static_cast<bool>(dark) != (now == ColorScheme::dark)) {
            g_object_set(gtkSettings, "gtk-application-prefer-dark-theme", now == ColorScheme::dark, nullptr);
        }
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

    // Explicit reloads

    bool snapshotBeingWritten() const { return snapshot_ && openForWriting(*snapshot_); }

    static gboolean pollWriter(gpointer data) {
        auto* self = static_cast<DesktopHost*>(data);
        if (self->snapshotBeingWritten()) return G_SOURCE_CONTINUE;
        self->writerTimer_ = 0;
        self->reloadAll();
        return G_SOURCE_REMOVE;
    }

    // The session bus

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
        const std::string_view name = method;
        if (name == "ShowGallery") {
            self->showGallery();
            g_dbus_method_invocation_return_value(invocation, nullptr);
            return;
        }
        if (name == "ReloadAllTimelines") {
            self->reloadAllWhenWritten();
            g_dbus_method_invocation_return_value(invocation, nullptr);
            return;
        }
        const gchar* kind = nullptr;
        g_variant_get(parameters, "(&s)", &kind);
        if (self->reloadWhenWritten(kind)) {
            g_dbus_method_invocation_return_value(invocation, nullptr);
        } else {
            g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                                  "no widget of kind '%s' is placed", kind);
        }
    }

    GtkApplication* application_;
    const std::vector<GlanceConfiguration>* bundle_;
    std::filesystem::path config_;
    /// What host.ini says, as last read or written, with the change not yet saved.
    HostSettings settings_;
    /// The placements before the change not yet saved, while there is one.
    std::optional<std::vector<Placement>> unsavedFrom_;
    std::optional<SchemeSetting> schemeOverride_;
    VerboseLog log_;
    std::ostream* err_;
    const Clock* providerClock_;
    GlanceProvider provider_;
    TileRenderer renderer_;
    std::unique_ptr<const WidgetSurface> surface_ = widgetSurfaceFor(gdk_display_get_default());
    std::optional<Appearance> appearance_;
    ColorScheme fixedScheme_ = ColorScheme::light;
    std::optional<GalleryWindow> gallery_;
    AlarmClock alarmClock_;
    std::vector<std::unique_ptr<PlacedWidget>> widgets_;
    /// Why the desktop leaves some of host.ini's widgets off, as last said.
    std::optional<std::string> leftOff_;
    std::size_t nextWidgetId_ = 0;
    std::vector<std::function<void()>> pending_;
    /// glance.json, where there is a container.
    std::optional<std::filesystem::path> snapshot_;
    std::optional<FileWatch> snapshotWatch_;
    std::optional<FileWatch> settingsWatch_;
    guint placeholderTimer_ = 0;
    guint laterSource_ = 0;
    guint writerTimer_ = 0;
    guint saveTimer_ = 0;
    guint busRegistration_ = 0;
    // Last, so that it stops before anything it delivers to goes.
    TimelineLoader loader_;
};

struct RunState {
    const std::vector<GlanceConfiguration>* widgets;
    std::filesystem::path config;
    HostSettings settings;
    const HostOptions* options;
    const Clock* providerClock;
    std::ostream* err;
    std::unique_ptr<DesktopHost> host;
    std::optional<SessionLoss> loss;
    /// What the host ends with unless GLib says otherwise.
    int status = 0;
};

gboolean quit(gpointer application) {
    g_application_quit(G_APPLICATION(application));
    return G_SOURCE_CONTINUE;
}

gboolean refresh(gpointer data) {
    if (const auto& host = static_cast<RunState*>(data)->host) host->refresh();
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
    const DisplayBackend backend = chooseDisplayBackend();
    if (!gtk_init_check(nullptr, nullptr)) {
        err << "kelda-widgets: " << displayFailure() << "\n";
        return 1;
    }
    reportDisplayBackend(backend, options.verbose, err);
    // After GTK's start, which would otherwise name the class after the program, capitalized.
    gdk_set_program_class("kelda-widgets");

    RunState state{&widgets, config, std::get<HostSettings>(std::move(read)), &options, &providerClock, &err, nullptr};
    GtkApplication* application = gtk_application_new(hostApplicationId().c_str(), G_APPLICATION_DEFAULT_FLAGS);
    // The first activation starts the widgets; a later one comes from a second host handing over.
    g_signal_connect(application, "activate", G_CALLBACK(+[](GApplication* app, gpointer data) {
                         auto* run = static_cast<RunState*>(data);
                         if (run->host) {
                             run->host->reloadAllWhenWritten();
                             return;
                         }
                         g_application_hold(app);
                         run->host = std::make_unique<DesktopHost>(
                             GTK_APPLICATION(app), *run->widgets, run->config, run->settings, run->options->scheme,
                             run->options->verbose, *run->providerClock, *run->err);
                         // Ended with a failure, so that a supervisor starts it again once the session is back.
                         run->loss.emplace(app, *run->err, [app, run](const std::string& what) {
                             *run->err << "kelda-widgets: " << what << std::endl;
                             run->status = 1;
                             g_application_quit(app);
                         });
                     }),
                     &state);
    g_signal_connect(application, "shutdown", G_CALLBACK(+[](GApplication*, gpointer data) {
                         auto* run = static_cast<RunState*>(data);
                         run->loss.reset();
                         run->host.reset();
                     }),
                     &state);
    const guint interrupt = g_unix_signal_add(SIGINT, &quit, application);
    const guint terminate = g_unix_signal_add(SIGTERM, &quit, application);
    const guint hangUp = g_unix_signal_add(SIGHUP, &refresh, &state);
    const int status = g_application_run(G_APPLICATION(application), 0, nullptr);
    g_source_remove(interrupt);
    g_source_remove(terminate);
    g_source_remove(hangUp);
    g_object_unref(application);
    return status != 0 ? status : state.status;
}

}  // namespace kelda
