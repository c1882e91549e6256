// Watches desktop windows from the X server's side, as a person in front of the screen would see
// them, for bench/desktop-benchmarks.sh:
//
//   desktop_probe latency --class C [--role R] [--window last] --snapshot PATH --template FILE --rewrites N
//                         [--first K]
//       renames N snapshots over PATH, the template's every "@N@" replaced by a counter from K, and
//       prints for each the microseconds from the rename to the window's next changed frame on the
//       X server (or "missed" after --timeout-ms, 2000 by default), waiting --pause-ms after each
//       frame: GTK draws a window at most once per 60 Hz frame, so back-to-back rewrites measure
//       that pace rather than the answer to one change. --spread-ms lengthens the pauses evenly up
//       to that much more, so that rewrites fall at every phase of a program that polls. With
//       --window last, the window watched is the matching one mapped last (the top of the stack).
//   desktop_probe start --class C --windows N -- PROGRAM ARGUMENT...
//       starts PROGRAM and prints the microseconds from its start to the first drawing into the
//       Nth window of class C, then ends it
//   desktop_probe compare --class C [--role R] --png FILE
//       compares the window's pixels with the opaque pixels of a PNG; exit 0 when they match
//   desktop_probe reload --name BUS-NAME --path OBJECT --times N [--pause-ms P]
//       calls the host's ReloadAllTimelines() N times over one session bus connection, P ms apart
//       (100 by default), and prints for each call its round trip in microseconds, the answer's
//       delay alone without a process start, and the CLOCK_MONOTONIC microseconds it came at
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <cairo.h>
#include <fcntl.h>
#include <gio/gio.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelda {

namespace {

/// CLOCK_MONOTONIC in microseconds, the clock the host's --verbose lines use.
std::int64_t monotonicMicroseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

/// Windows vanish between our requests (GTK's own helper windows, a program ending); that is no fault.
int ignoreError(Display*, XErrorEvent*) { return 0; }

/// The command line after the subcommand: `--name value` pairs, and what follows `--`.
struct Arguments {
    std::map<std::string, std::string> options;
    std::vector<std::string> program;

    std::string text(const std::string& name) const {
        const auto found = options.find(name);
        if (found == options.end()) throw std::runtime_error("missing --" + name);
        return found->second;
    }

    std::optional<std::string> optionalText(const std::string& name) const {
        const auto found = options.find(name);
        return found == options.end() ? std::nullopt : std::optional(found->second);
    }

    long number(const std::string& name, long fallback) const {
        const auto found = options.find(name);
        return found == options.end() ? fallback : std::stol(found->second);
    }
};

Arguments parseArguments(int count, char** values) {
    Arguments arguments;
    for (int index = 2; index < count; ++index) {
        const std::string word = values[index];
        if (word == "--") {
            arguments.program.assign(values + index + 1, values + count);
            break;
        }
        if (word.rfind("--", 0) != 0 || index + 1 >= count) throw std::runtime_error("bad argument " + word);
        arguments.options[word.substr(2)] = values[++index];
    }
    return arguments;
}

/// A connection to the X server with the damage extension.
class XServer {
public:
    XServer() : display_(XOpenDisplay(nullptr)) {
        if (!display_) throw std::runtime_error("cannot open the display");
        XSetErrorHandler(ignoreError);
        int errorBase = 0;
        if (!XDamageQueryExtension(display_, &damageEventBase_, &errorBase)) {
            throw std::runtime_error("the X server lacks the damage extension");
        }
        int major = 1, minor = 1;
        XDamageQueryVersion(display_, &major, &minor);
    }

    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    ~XServer() { XCloseDisplay(display_); }

    Display* display() const { return display_; }
    Window root() const { return DefaultRootWindow(display_); }

    /// Whether `window` has WM_CLASS `className` (instance or class) and, when asked, that role.
    bool matches(Window window, const std::string& className, const std::optional<std::string>& role) {
        XClassHint hint{};
        if (!XGetClassHint(display_, window, &hint)) return false;
        const bool sameClass = (hint.res_name && className == hint.res_name) ||
                               (hint.res_class && className == hint.res_class);
        if (hint.res_name) XFree(hint.res_name);
        if (hint.res_class) XFree(hint.res_class);
        return sameClass && (!role || textProperty(window, "WM_WINDOW_ROLE") == *role);
    }

    /// The first mapped top-level window that matches, or with `last` the topmost, waiting for one up
    /// to ten seconds.
    Window findWindow(const std::string& className, const std::optional<std::string>& role, bool last = false) {
        const std::int64_t deadline = monotonicMicroseconds() + 10'000'000;
        do {
            Window rootReturned = 0, parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            Window found = None;
            if (XQueryTree(display_, root(), &rootReturned, &parent, &children, &count)) {
                for (unsigned int index = 0; index < count && (last || found == None); ++index) {
                    XWindowAttributes attributes;
                    if (XGetWindowAttributes(display_, children[index], &attributes) &&
                        attributes.map_state == IsViewable && matches(children[index], className, role)) {
                        found = children[index];
                    }
                }
                if (children) XFree(children);
            }
            if (found != None) return found;
            ::usleep(20'000);
        } while (monotonicMicroseconds() < deadline);
        throw std::runtime_error("no window of class " + className + (role ? " and role " + *role : ""));
    }

    /// The window's pixels as the server shows them, one 32-bit word per pixel (0x00RRGGBB).
    std::vector<std::uint32_t> pixels(Window window, int& width, int& height) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display_, window, &attributes)) throw std::runtime_error("the window went");
        width = attributes.width;
        height = attributes.height;
        XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                  AllPlanes, ZPixmap);
        if (!image) throw std::runtime_error("cannot read the window's pixels");
        std::vector<std::uint32_t> words(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                words[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                    static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
            }
        }
        XDestroyImage(image);
        return words;
    }

    /// Waits for the next event up to `deadline` (monotonic microseconds); false when none came.
    bool nextEvent(XEvent& event, std::int64_t deadline) {
        while (!XPending(display_)) {
            const std::int64_t left = deadline - monotonicMicroseconds();
            if (left <= 0) return false;
            pollfd connection{ConnectionNumber(display_), POLLIN, 0};
            ::poll(&connection, 1, static_cast<int>((left + 999) / 1000));
        }
        XNextEvent(display_, &event);
        return true;
    }

    bool isDamage(const XEvent& event) const { return event.type == damageEventBase_ + XDamageNotify; }

private:
    std::optional<std::string> textProperty(Window window, const char* name) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, window, XInternAtom(display_, name, False), 0, 1024, False, XA_STRING, &type,
                               &format, &count, &remaining, &data) != Success ||
            !data) {
            return std::nullopt;
        }
        std::string text(reinterpret_cast<const char*>(data), count);
        XFree(data);
        return text;
    }

    Display* display_;
    int damageEventBase_ = 0;
};

std::string readFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

/// The template with its every "@N@" replaced by `counter`.
std::string fillTemplate(const std::string& text, long counter) {
    std::string filled;
    const std::string marker = "@N@";
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(marker, from)) != std::string::npos; from = at + marker.size()) {
        filled.append(text, from, at - from).append(std::to_string(counter));
    }
    return filled.append(text, from);
}

/// Writes `text` to a new file beside `target`, closed, ready to be renamed over it.
std::filesystem::path writeBeside(const std::filesystem::path& target, const std::string& text) {
    std::filesystem::path temporary = target.parent_path() / ("." + target.filename().string() + ".probe");
    const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0) throw std::runtime_error("cannot write " + temporary.string());
    for (std::size_t written = 0; written < text.size();) {
        const ssize_t step = ::write(descriptor, text.data() + written, text.size() - written);
        if (step <= 0) throw std::runtime_error("cannot write " + temporary.string());
        written += static_cast<std::size_t>(step);
    }
    ::close(descriptor);
    return temporary;
}

int measureLatency(const Arguments& arguments) {
    XServer server;
    Display* display = server.display();
    const Window window = server.findWindow(arguments.text("class"), arguments.optionalText("role"),
                                            arguments.optionalText("window") == "last");
    const std::filesystem::path snapshot = arguments.text("snapshot");
    const std::string pattern = readFile(arguments.text("template"));
    const long rewrites = arguments.number("rewrites", 200);
    const long first = arguments.number("first", 1);
    const std::int64_t timeout = arguments.number("timeout-ms", 2000) * 1000;
    const long pause = arguments.number("pause-ms", 0);
    const long spread = arguments.number("spread-ms", 0);

    const Damage damage = XDamageCreate(display, window, XDamageReportNonEmpty);
    int width = 0, height = 0;
    std::vector<std::uint32_t> shown;
    for (long counter = first; counter < first + rewrites; ++counter) {
        // Whatever the window drew before this rewrite is not its answer to it; the reports are
        // dropped before the damage is cleared, so that none that follows the clearing is lost.
        XSync(display, False);
        for (XEvent stale; XPending(display);) XNextEvent(display, &stale);
        XDamageSubtract(display, damage, None, None);
        shown = server.pixels(window, width, height);
        const std::filesystem::path temporary = writeBeside(snapshot, fillTemplate(pattern, counter));
        const std::int64_t renamed = monotonicMicroseconds();
        if (::rename(temporary.c_str(), snapshot.c_str()) != 0) throw std::runtime_error("cannot rename over the snapshot");
        std::optional<std::int64_t> changed;
        XEvent event;
        while (!changed && server.nextEvent(event, renamed + timeout)) {
            if (!server.isDamage(event)) continue;
            const std::int64_t damaged = monotonicMicroseconds();
            // Re-arms the report before reading, so that drawing still under way sends another.
            XDamageSubtract(display, damage, None, None);
            std::vector<std::uint32_t> now = server.pixels(window, width, height);
            if (now != shown) {
                changed = damaged - renamed;
                shown = std::move(now);
            }
        }
        if (changed) {
            std::printf("%lld\n", static_cast<long long>(*changed));
        } else {
            std::printf("missed\n");
        }
        const long wait = pause + spread * (counter - first) / rewrites;
        if (wait > 0) ::usleep(static_cast<useconds_t>(wait * 1000));
    }
    XDamageDestroy(display, damage);
    return 0;
}

int measureStart(const Arguments& arguments) {
    if (arguments.program.empty()) throw std::runtime_error("no program after --");
    XServer server;
    Display* display = server.display();
    const std::string className = arguments.text("class");
    const long wanted = arguments.number("windows", 5);
    const std::int64_t timeout = arguments.number("timeout-ms", 20000) * 1000;
    XSelectInput(display, server.root(), SubstructureNotifyMask);
    XSync(display, False);

    std::vector<char*> command;
    for (const std::string& word : arguments.program) command.push_back(const_cast<char*>(word.c_str()));
    command.push_back(nullptr);
    const std::int64_t started = monotonicMicroseconds();
    const pid_t child = ::fork();
    if (child == 0) {
        ::execvp(command[0], command.data());
        ::_exit(127);
    }

    // Every new top-level window is watched from its creation, before it can be mapped or drawn.
    std::map<Damage, Window> watched;
    std::set<Window> drawn;
    std::optional<std::int64_t> allDrawn;
    XEvent event;
    while (!allDrawn && server.nextEvent(event, started + timeout)) {
        if (event.type == CreateNotify && event.xcreatewindow.parent == server.root()) {
            watched[XDamageCreate(display, event.xcreatewindow.window, XDamageReportNonEmpty)] =
                event.xcreatewindow.window;
        } else if (server.isDamage(event)) {
            const std::int64_t damaged = monotonicMicroseconds();
            const auto* notify = reinterpret_cast<const XDamageNotifyEvent*>(&event);
            const auto found = watched.find(notify->damage);
            if (found == watched.end() || drawn.contains(found->second)) continue;
            if (!server.matches(found->second, className, std::nullopt)) continue;
            drawn.insert(found->second);
            if (static_cast<long>(drawn.size()) == wanted) allDrawn = damaged - started;
        }
    }
    ::kill(child, SIGTERM);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!allDrawn) {
        std::fprintf(stderr, "desktop_probe: only %zu of %ld windows drawn\n", drawn.size(), wanted);
        return 1;
    }
    std::printf("%lld\n", static_cast<long long>(*allDrawn));
    return 0;
}

int compareWithPng(const Arguments& arguments) {
    XServer server;
    const Window window = server.findWindow(arguments.text("class"), arguments.optionalText("role"));
    int width = 0, height = 0;
    const std::vector<std::uint32_t> shown = server.pixels(window, width, height);
    const std::string path = arguments.text("png");
    cairo_surface_t* expected = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(expected) != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cannot read " + path);
    if (cairo_image_surface_get_width(expected) != width || cairo_image_surface_get_height(expected) != height) {
        std::printf("sizes differ: window %dx%d, picture %dx%d\n", width, height,
                    cairo_image_surface_get_width(expected), cairo_image_surface_get_height(expected));
        return 1;
    }
    // The same painter of the same build drew both, so every pixel must match but for rounding:
    // the goldens' share of stray pixels would let a changed digit through. Only pixels opaque in
    // the picture count, since a translucent edge shows whatever lies under the window.
    constexpr int perChannel = 24;
    const unsigned char* data = cairo_image_surface_get_data(expected);
    const int stride = cairo_image_surface_get_stride(expected);
    long compared = 0, differing = 0;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t want = row[x];
            if ((want >> 24) != 0xFF) continue;
            const std::uint32_t have = shown[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                             static_cast<std::size_t>(x)];
            ++compared;
            for (int shift : {0, 8, 16}) {
                if (std::abs(static_cast<int>((want >> shift) & 0xFF) - static_cast<int>((have >> shift) & 0xFF)) >
                    perChannel) {
                    ++differing;
                    break;
                }
            }
        }
    }
    cairo_surface_destroy(expected);
    std::printf("%ld of %ld pixels differ\n", differing, compared);
    return compared > 0 && differing == 0 ? 0 : 1;
}

int measureReloads(const Arguments& arguments) {
    const std::string name = arguments.text("name");
    const std::string path = arguments.text("path");
    const long times = arguments.number("times", 1);
    const long pause = arguments.number("pause-ms", 100);
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) throw std::runtime_error(std::string("no session bus: ") + error->message);
    for (long call = 0; call < times; ++call) {
        if (call > 0) ::usleep(static_cast<useconds_t>(pause * 1000));
        const std::int64_t started = monotonicMicroseconds();
        GVariant* reply = g_dbus_connection_call_sync(bus, name.c_str(), path.c_str(), name.c_str(),
                                                      "ReloadAllTimelines", nullptr, nullptr,
                                                      G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, nullptr, &error);
        const std::int64_t answered = monotonicMicroseconds();
        if (!reply) throw std::runtime_error(std::string("reload refused: ") + error->message);
        g_variant_unref(reply);
        std::printf("%lld %lld\n", static_cast<long long>(answered - started), static_cast<long long>(answered));
        std::fflush(stdout);
    }
    g_object_unref(bus);
    return 0;
}

}  // namespace

}  // namespace kelda

int main(int count, char** values) {
    try {
        const std::string command = count > 1 ? values[1] : "";
        const kelda::Arguments arguments = kelda::parseArguments(count, values);
        if (command == "latency") return kelda::measureLatency(arguments);
        if (command == "start") return kelda::measureStart(arguments);
        if (command == "compare") return kelda::compareWithPng(arguments);
        if (command == "reload") return kelda::measureReloads(arguments);
        std::fprintf(stderr, "usage: desktop_probe latency|start|compare|reload ...\n");
        return 2;
    } catch (const std::exception& fault) {
        std::fprintf(stderr, "desktop_probe: %s\n", fault.what());
        return 1;
    }
}
