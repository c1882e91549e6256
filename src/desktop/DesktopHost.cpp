#include "desktop/DesktopHost.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "desktop/SchemeKeeper.hpp"
#include "desktop/SettingsKeeper.hpp"
#include "desktop/WidgetRoster.hpp"
#include "desktop/base/Diagnostics.hpp"
#include "desktop/display/DesktopMonitors.hpp"
#include "desktop/display/DisplayBackend.hpp"
#include "desktop/display/DisplayLoss.hpp"
#include "desktop/placement/Arrangement.hpp"
#include "desktop/session/BusLoss.hpp"
#include "desktop/session/FileWatch.hpp"
#include "desktop/session/HostBus.hpp"
#include "desktop/windows/GalleryWindow.hpp"
#include "model/Container.hpp"
#include "utility/files/OpenForWriting.hpp"
#include "utility/glib/GlibHandles.hpp"

namespace kelda {

namespace {

// How often a reload waiting for the writer of glance.json looks whether it is done.
constexpr guint writerPollMilliseconds = 100;

/// What keeps `folder` from holding a file, as one line naming it; nothing when it can hold one
/// or is only missing, which a first save makes.
std::optional<std::string> unusableFolder(const std::filesystem::path& folder) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) {
        if (errno == ENOENT) return std::nullopt;
        return folder.string() + ": " + g_strerror(errno);
    }
    if (!S_ISDIR(status.st_mode)) return folder.string() + ": not a folder";
    if (::access(folder.c_str(), X_OK) != 0) return folder.string() + ": " + g_strerror(errno);
    return std::nullopt;
}

/// The placements with the one in `placement`'s group replaced by it.
std::vector<Placement> replaced(std::vector<Placement> placements, const Placement& placement) {
    std::ranges::replace_if(placements, [&](const Placement& each) { return each.group == placement.group; },
                            placement);
    return placements;
}

/// Everything the running host holds, built once the application has started: the widgets on the
/// desktop as host.ini places them, in the scheme kept, the gallery, and what the session bus's
/// commands do. The desktop shows host.ini, but for a widget being dragged.
class DesktopHost {
public:
    DesktopHost(GtkApplication* application, const std::vector<GlanceConfiguration>& bundle,
                const std::filesystem::path& config, HostSettingsRead read,
                std::optional<SchemeSetting> schemeOverride, const Clock& providerClock, Diagnostics diagnostics)
        : application_(application),
          bundle_(&bundle),
          diagnostics_(diagnostics),
          scheme_(bus(), schemeOverride, read.settings.scheme, [this](ColorScheme scheme) { showScheme(scheme); }),
          roster_(application, config, providerClock, diagnostics_,
                  {.changed = [this](const Placement& placement) {
                       settings_.change(replaced(settings_.settings().placements, placement));
                   },
                   .removed = [this](const Placement& placement) { remove(placement); },
                   .editWidgets = [this] { showGallery(); }}),
          settings_(config, std::move(read), bundle, diagnostics_, [this](const HostSettings& shown) {
              roster_.arrange(shown.placements);
              scheme_.follow(shown.scheme);
          }) {
        roster_.setScheme(scheme_.scheme());
        roster_.arrange(settings_.settings().placements);
        if (const std::optional<std::filesystem::path> snapshot = snapshotLocation()) {
            snapshot_ = *snapshot;
            snapshotWatch_.emplace(*snapshot_, [this] { reloadAll(); });
        }
        tellOfAMissingSnapshot();
    }

    /// Reloads every timeline as asked, now or, while glance.json is held open for writing, once
    /// its writer is done: read now, half a snapshot would show as signed out.
    void reloadAllWhenWritten() {
        // A widget another program took off the screen is the person's still.
        roster_.showAgain();
        if (!snapshotBeingWritten()) {
            reloadAll();
        } else if (!writerTimer_) {
            writerTimer_.reset(g_timeout_add(writerPollMilliseconds, &DesktopHost::pollWriter, this));
        }
    }

    /// Reads host.ini again and reloads every timeline, as a daemon does on SIGHUP.
    void refresh() {
        settings_.reread();
        reloadAllWhenWritten();
    }

    /// Acts on a call over the session bus; false for a reload or focus of a kind no widget placed has.
    bool act(const HostCommand& command) {
        switch (command.verb) {
            case HostCommand::Verb::showGallery:
                showGallery();
                return true;
            case HostCommand::Verb::reloadAll:
                reloadAllWhenWritten();
                return true;
            case HostCommand::Verb::reload:
                if (!roster_.places(command.kind)) return false;
                // The writer's close reloads everything: the snapshot is one for every widget.
                if (snapshotBeingWritten()) {
                    reloadAllWhenWritten();
                } else {
                    roster_.reload(command.kind);
                }
                return true;
            case HostCommand::Verb::focus:
                return roster_.focus(command.kind);
        }
        return false;
    }

private:
    GDBusConnection* bus() const { return g_application_get_dbus_connection(G_APPLICATION(application_)); }

    /// Says, once for the whole host rather than once per widget, that there is no snapshot to show,
    /// so that the signed-out faces have their reason.
    void tellOfAMissingSnapshot() const {
        std::error_code error;
        if (!snapshot_) {
            diagnostics_.tell("no place for KELDA's snapshot (neither KELDA_CONTAINER, XDG_DATA_HOME nor HOME is set): "
                              "the widgets show their signed-out face");
        } else if (!std::filesystem::is_regular_file(*snapshot_, error)) {
            diagnostics_.tell("no snapshot at " + snapshot_->string() +
                              " yet: the widgets show their signed-out face until KELDA writes one");
        }
    }

    void reloadAll() {
        roster_.reloadAll();
        if (gallery_) gallery_->reload();
    }

    bool snapshotBeingWritten() const { return snapshot_ && openForWriting(*snapshot_); }

    static gboolean pollWriter(gpointer self) {
        auto* host = static_cast<DesktopHost*>(self);
        if (host->snapshotBeingWritten()) return G_SOURCE_CONTINUE;
        host->writerTimer_.ended();
        host->reloadAll();
        return G_SOURCE_REMOVE;
    }

    void showGallery() {
        if (!gallery_) {
            gallery_.emplace(
                application_, *bundle_, roster_.provider(), roster_.loader(), roster_.renderer(), diagnostics_,
                [this](const GlanceConfiguration& widget, WidgetFamily family, GdkMonitor* monitor) {
                    add(widget, family, monitor);
                },
                [this](bool open) { roster_.setArranging(open); });
            gallery_->setScheme(scheme_.scheme());
        }
        gallery_->present();
    }

    void showScheme(ColorScheme scheme) {
        roster_.setScheme(scheme);
        if (gallery_) gallery_->setScheme(scheme);
    }

    void remove(const Placement& placement) {
        std::vector<Placement> after = settings_.settings().placements;
        std::erase_if(after, [&](const Placement& each) { return each.group == placement.group; });
        settings_.change(std::move(after));
    }

    /// Places `widget` in `family` at the first free spot on `monitor`, the primary one when null.
    void add(const GlanceConfiguration& widget, WidgetFamily family, GdkMonitor* monitor) {
        GdkDisplay* display = gdk_display_get_default();
        if (!monitor) monitor = placementMonitor(display, Placement{});
        if (!monitor) return;
        const std::vector<Placement>& placements = settings_.settings().placements;
        // A widget past the cap would stand in host.ini but never on the desktop.
        if (placements.size() >= placedWidgetsAtMost) {
            diagnostics_.tell("cannot add " + widget.displayName + ": the desktop holds " +
                              std::to_string(placedWidgetsAtMost) + " widgets at most");
            return;
        }
        std::vector<Rect> taken;
        for (const Placement& placed : placedOnDesktop(placements)) {
            taken.push_back(tileFrame(placed, monitorArea(placementMonitor(display, placed))));
        }
        const Placement wanted{.group = freeGroupName(widget),
                               .widget = &widget,
                               .family = family,
                               .monitors = placementMonitorNames(display, monitor)};
        // A full monitor still takes the widget, in the corner the search starts from.
        Placement placement = wanted;
        placement.anchor = Anchor::topRight;
        placement.x = placement.y = arrangementMargin;
        std::vector<Placement> after = placements;
        after.push_back(firstFreeSpot(wanted, monitorArea(monitor), taken).value_or(placement));
        settings_.change(std::move(after));
    }

    /// The kind's suffix, or the first of "todos 2", "todos 3", … that no group has.
    std::string freeGroupName(const GlanceConfiguration& widget) const {
        std::unordered_set<std::string_view> taken;
        for (const Placement& placement : settings_.settings().placements) taken.insert(placement.group);
        const std::string suffix = kindSuffix(widget.kind);
        std::string name = suffix;
        for (int number = 2; taken.contains(name); ++number) name = suffix + " " + std::to_string(number);
        return name;
    }

    GtkApplication* application_;
    const std::vector<GlanceConfiguration>* bundle_;
    Diagnostics diagnostics_;
    SchemeKeeper scheme_;
    WidgetRoster roster_;
    SettingsKeeper settings_;
    // After the roster, whose loader it asks for previews.
    std::optional<GalleryWindow> gallery_;
    /// glance.json, where there is a container.
    std::optional<std::filesystem::path> snapshot_;
    std::optional<FileWatch> snapshotWatch_;
    SourceId writerTimer_;
};

/// The application's life: the host built on its first activation, a second host's activation
/// taken as a reload, the session's loss ending it with a failure, and the Unix signals.
struct RunState {
    const std::vector<GlanceConfiguration>* widgets;
    std::filesystem::path config;
    HostSettingsRead settings;
    const HostOptions* options;
    const Clock* providerClock;
    Diagnostics diagnostics;
    std::unique_ptr<DesktopHost> host;
    std::optional<BusLoss> busLoss;
    std::optional<DisplayLoss> displayLoss;
    /// What the host ends with unless GLib says otherwise.
    int status = 0;

    static void activated(GApplication* application, gpointer data) {
        auto* run = static_cast<RunState*>(data);
        if (run->host) {
            run->host->reloadAllWhenWritten();
            return;
        }
        g_application_hold(application);
        run->host = std::make_unique<DesktopHost>(GTK_APPLICATION(application), *run->widgets, run->config,
                                                  run->settings, run->options->scheme, *run->providerClock,
                                                  run->diagnostics);
        // Ended with a failure, so that a supervisor starts it again once the session is back.
        const auto lost = [application, run](const std::string& what) {
            run->diagnostics.tell(what);
            run->status = 1;
            g_application_quit(application);
        };
        run->busLoss.emplace(application, lost);
        run->displayLoss.emplace(gdk_display_get_default(), lost);
    }

    static void shutDown(GApplication*, gpointer data) {
        auto* run = static_cast<RunState*>(data);
        run->busLoss.reset();
        run->displayLoss.reset();
        run->host.reset();
    }

    static gboolean quit(gpointer application) {
        g_application_quit(G_APPLICATION(application));
        return G_SOURCE_CONTINUE;
    }

    static gboolean refresh(gpointer data) {
        if (const auto& host = static_cast<RunState*>(data)->host) host->refresh();
        return G_SOURCE_CONTINUE;
    }

    /// A call over the session bus. GLib hands calls over in the main loop, which runs only once the
    /// first activation has built the host.
    bool act(const HostCommand& command) const { return !host || host->act(command); }
};

}  // namespace

int runDesktopHost(const std::vector<GlanceConfiguration>& widgets, const HostOptions& options,
                   const Clock& providerClock, std::ostream& err) {
    const Diagnostics diagnostics(err, options.verbose);
    setProcessDiagnostics(diagnostics);
    const std::filesystem::path config = options.config.value_or(defaultHostSettingsPath());
    auto read = readHostSettings(config, widgets);
    if (auto* fault = std::get_if<HostSettingsError>(&read)) {
        // A folder that cannot hold host.ini at all (a file on the way, say) is no fault of the
        // file: the widgets stand as they do without one.
        const std::optional<std::string> unusable = unusableFolder(config.parent_path());
        if (!unusable) {
            diagnostics.tell(fault->message);
            return 2;
        }
        diagnostics.tell(*unusable + "; the widgets stand as they do without host.ini");
        read = HostSettingsRead{defaultHostSettings(widgets)};
    }
    for (const UnknownSettingsKey& key : std::get<HostSettingsRead>(read).unknownKeys) diagnostics.tell(key.message);
    g_set_prgname("kelda-widgets");
    const DisplayBackend backend = chooseDisplayBackend();
    if (!gtk_init_check(nullptr, nullptr)) {
        diagnostics.tell(displayFailure());
        return 1;
    }
    reportDisplayBackend(backend, options.verbose, diagnostics);
    // After GTK's start, which would otherwise name the class after the program, capitalized.
    gdk_set_program_class("kelda-widgets");

    RunState state{&widgets, config, std::get<HostSettingsRead>(std::move(read)), &options, &providerClock,
                   diagnostics};
    const GObjectPointer<GtkApplication> application(
        gtk_application_new(hostApplicationId().c_str(), G_APPLICATION_DEFAULT_FLAGS));
    // Served before the application owns its name on the bus, which is the moment the bus hands it
    // the call that started it by activation: an interface exported only once the host is built
    // would refuse that call. The application takes the same shared connection.
    ErrorHolder busError;
    const GObjectPointer<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, busError.out()));
    const HostBusServer busServer(bus.get(), [&state](const HostCommand& command) { return state.act(command); });
    // The first activation starts the widgets; a later one comes from a second host handing over.
    const SignalConnection activated(application.get(), "activate", G_CALLBACK(&RunState::activated), &state);
    const SignalConnection shutDown(application.get(), "shutdown", G_CALLBACK(&RunState::shutDown), &state);
    const SourceId interrupt(g_unix_signal_add(SIGINT, &RunState::quit, application.get()));
    const SourceId terminate(g_unix_signal_add(SIGTERM, &RunState::quit, application.get()));
    const SourceId hangUp(g_unix_signal_add(SIGHUP, &RunState::refresh, &state));
    const int status = g_application_run(G_APPLICATION(application.get()), 0, nullptr);
    return status != 0 ? status : state.status;
}

}  // namespace kelda
