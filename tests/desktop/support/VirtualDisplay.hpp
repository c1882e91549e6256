#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/ChildProcess.hpp"
#include "support/Picture.hpp"

namespace kelda::testing {

/// A rectangle of screen pixels.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PixelRect&) const = default;
};

std::ostream& operator<<(std::ostream& stream, const PixelRect& rect);

/// A top-level window as the X server knows it.
struct WindowInfo {
    Window id = 0;
    /// The two halves of WM_CLASS: instance name and class name.
    std::string instanceName;
    std::string className;
    std::string role;
    /// _NET_WM_NAME, else WM_NAME.
    std::string title;
    /// Where it stands on the root window.
    PixelRect geometry;
    bool viewable = false;
    /// The atom names of _NET_WM_STATE, as the client asked for them.
    std::vector<std::string> states;
    /// Whether _MOTIF_WM_HINTS asks for no decorations at all.
    bool undecorated = false;
    /// Whether WM_NORMAL_HINTS give its present size as both the least and the most it may have.
    bool heldToItsSize = false;
};

/// An opaque colour of the screen.
struct ScreenColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

/// A real X server of its own (Xvfb, with no window manager and no compositor) on a display number
/// nobody else uses, and a connection to it for reading back what it shows.
class VirtualDisplay {
public:
    /// Starts Xvfb with one screen of `width` × `height` pixels at depth 24.
    VirtualDisplay(int width, int height);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    /// The value for DISPLAY, such as ":3".
    const std::string& name() const { return name_; }
    int width() const { return width_; }
    int height() const { return height_; }

    /// Fills the root window with `color`, so that whatever shows through a window stands out.
    void paintRoot(ScreenColor color);
    /// The pixels the screen shows in `rect`, whatever window they belong to; opaque RGBA.
    Picture capture(const PixelRect& rect);
    /// The top-level windows, bottom to top.
    std::vector<WindowInfo> windows();

private:
    ChildProcess server_;
    std::string name_;
    int width_;
    int height_;
    Display* connection_ = nullptr;
    std::map<std::string, Atom> atoms_;

    Atom atom(const char* name);
    std::optional<std::string> textProperty(Window window, const char* name, Atom type);
};

}  // namespace kelda::testing
