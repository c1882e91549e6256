#pragma once

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <functional>
#include <optional>

#include "platform/Environment.hpp"
#include "utility/glib/GlibHandles.hpp"

namespace kelda {

/// Follows the desktop's light or dark preference: the desktop portal's colour scheme where a
/// portal answers, else GTK's dark-theme preference, both followed live.
class Appearance {
public:
    /// `changed` runs on the main loop's thread after the scheme changed. `bus` may be null.
    Appearance(GDBusConnection* bus, std::function<void()> changed);
    ~Appearance();
    Appearance(const Appearance&) = delete;
    Appearance& operator=(const Appearance&) = delete;

    ColorScheme scheme() const { return scheme_; }

private:
    void update(ColorScheme scheme);
    void followGtkSetting();
    static void settingChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                               GVariant* parameters, gpointer self);
    static void gtkSettingChanged(GObject*, GParamSpec*, gpointer self);

    GDBusConnection* bus_;
    std::function<void()> changed_;
    ColorScheme scheme_ = ColorScheme::light;
    guint subscription_ = 0;
    SignalConnection darkThemeWatch_;
};

/// The portal's `color-scheme` value as a scheme: 1 asks for dark, anything else is light.
ColorScheme schemeFromPortal(GVariant* value);

}  // namespace kelda
