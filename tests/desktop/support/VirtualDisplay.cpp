#include "desktop/support/VirtualDisplay.hpp"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <stdlib.h>

#include <algorithm>
#include <stdexcept>

namespace kelda::testing {

namespace {

/// Whatever goes wrong with a window that vanished between two requests is no reason to end the test.
int ignoreError(Display*, XErrorEvent*) { return 0; }

Command xvfbCommand(int width, int height) {
    const char* path = ::getenv("PATH");
    return {{"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0",
             std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp", "-noreset"},
            {{"PATH", path ? path : "/usr/bin:/bin"}}};
}

/// The byte of `pixel` that `mask` selects, scaled to eight bits.
std::uint8_t channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    const unsigned long maximum = mask >> shift;
    return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255 / maximum);
}

}  // namespace

std::ostream& operator<<(std::ostream& stream, const PixelRect& rect) {
    return stream << rect.width << "x" << rect.height << "+" << rect.x << "+" << rect.y;
}

VirtualDisplay::VirtualDisplay(int width, int height)
    : server_(xvfbCommand(width, height)), width_(width), height_(height) {
    const auto number = server_.output().waitFor([](const std::string&) { return true; }, 0, std::chrono::seconds(30));
    if (!number) throw std::runtime_error("Xvfb gave no display number: " + server_.errors().text());
    name_ = ":" + *number;
    XSetErrorHandler(ignoreError);
    connection_ = XOpenDisplay(name_.c_str());
    if (connection_ == nullptr) throw std::runtime_error("cannot connect to Xvfb on " + name_);
}

VirtualDisplay::~VirtualDisplay() {
    if (connection_ != nullptr) XCloseDisplay(connection_);
}

Atom VirtualDisplay::atom(const char* name) {
    auto found = atoms_.find(name);
    if (found == atoms_.end()) found = atoms_.emplace(name, XInternAtom(connection_, name, False)).first;
    return found->second;
}

void VirtualDisplay::paintRoot(ScreenColor color) {
    const Window root = DefaultRootWindow(connection_);
    const unsigned long pixel = static_cast<unsigned long>(color.red) << 16 |
                                static_cast<unsigned long>(color.green) << 8 | color.blue;
    XSetWindowBackground(connection_, root, pixel);
    XClearWindow(connection_, root);
    XSync(connection_, False);
}

Picture VirtualDisplay::capture(const PixelRect& rect) {
    Picture picture{rect.width, rect.height,
                    std::vector<std::uint8_t>(static_cast<std::size_t>(rect.width) * rect.height * 4)};
    XImage* image = XGetImage(connection_, DefaultRootWindow(connection_), rect.x, rect.y,
                              static_cast<unsigned>(rect.width), static_cast<unsigned>(rect.height), AllPlanes,
                              ZPixmap);
    if (image == nullptr) throw std::runtime_error("cannot read the screen at " + std::to_string(rect.x) + "," +
                                                   std::to_string(rect.y));
    for (int y = 0; y < rect.height; ++y) {
        for (int x = 0; x < rect.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            const std::size_t at = picture.offset(x, y);
            picture.rgba[at] = channel(pixel, image->red_mask);
            picture.rgba[at + 1] = channel(pixel, image->green_mask);
            picture.rgba[at + 2] = channel(pixel, image->blue_mask);
            picture.rgba[at + 3] = 255;
        }
    }
    XDestroyImage(image);
    return picture;
}

std::optional<std::string> VirtualDisplay::textProperty(Window window, const char* name, Atom type) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(connection_, window, atom(name), 0, 1 << 16, False, type, &actualType, &format, &count,
                           &remaining, &data) != Success ||
        data == nullptr) {
        return std::nullopt;
    }
    std::optional<std::string> text;
    if (actualType == type && format == 8) text = std::string(reinterpret_cast<const char*>(data), count);
    XFree(data);
    return text;
}

std::vector<WindowInfo> VirtualDisplay::windows() {
    const Window root = DefaultRootWindow(connection_);
    Window rootReturned = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<WindowInfo> found;
    if (!XQueryTree(connection_, root, &rootReturned, &parent, &children, &count)) return found;
    for (unsigned int index = 0; index < count; ++index) {
        WindowInfo info;
        info.id = children[index];
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(connection_, info.id, &attributes)) continue;
        Window child = 0;
        XTranslateCoordinates(connection_, info.id, root, 0, 0, &info.geometry.x, &info.geometry.y, &child);
        info.geometry.width = attributes.width;
        info.geometry.height = attributes.height;
        info.viewable = attributes.map_state == IsViewable;

        XClassHint hint{};
        if (XGetClassHint(connection_, info.id, &hint)) {
            info.instanceName = hint.res_name ? hint.res_name : "";
            info.className = hint.res_class ? hint.res_class : "";
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
        info.role = textProperty(info.id, "WM_WINDOW_ROLE", XA_STRING).value_or("");
        auto title = textProperty(info.id, "_NET_WM_NAME", atom("UTF8_STRING"));
        if (!title) title = textProperty(info.id, "WM_NAME", XA_STRING);
        info.title = title.value_or("");

        Atom actualType = None;
        int format = 0;
        unsigned long items = 0, remaining = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(connection_, info.id, atom("_NET_WM_STATE"), 0, 64, False, XA_ATOM, &actualType,
                               &format, &items, &remaining, &data) == Success &&
            data != nullptr) {
            const auto* states = reinterpret_cast<const Atom*>(data);
            for (unsigned long item = 0; item < items; ++item) {
                char* stateName = XGetAtomName(connection_, states[item]);
                if (stateName) info.states.emplace_back(stateName);
                XFree(stateName);
            }
            XFree(data);
        }
        data = nullptr;
        const Atom motifHints = atom("_MOTIF_WM_HINTS");
        if (XGetWindowProperty(connection_, info.id, motifHints, 0, 5, False, motifHints, &actualType, &format, &items,
                               &remaining, &data) == Success &&
            data != nullptr) {
            // Flags, functions, decorations, input mode, status; bit 2 of the flags says decorations are given.
            const auto* hints = reinterpret_cast<const unsigned long*>(data);
            info.undecorated = items >= 3 && (hints[0] & 2) != 0 && hints[2] == 0;
            XFree(data);
        }
        XSizeHints sizes{};
        long given = 0;
        if (XGetWMNormalHints(connection_, info.id, &sizes, &given)) {
            info.heldToItsSize = (sizes.flags & PMinSize) && (sizes.flags & PMaxSize) &&
                                 sizes.min_width == info.geometry.width && sizes.max_width == info.geometry.width &&
                                 sizes.min_height == info.geometry.height && sizes.max_height == info.geometry.height;
        }
        found.push_back(std::move(info));
    }
    XFree(children);
    return found;
}

}  // namespace kelda::testing
