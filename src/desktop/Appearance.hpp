#pragma once

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <functional>
#include <memory>

#include "desktop/session/PortalColorScheme.hpp"
#include "platform/Environment.hpp"
#include "utility/glib/GlibHandles.hpp"

namespace kelda {

/// Follows the desktop's light or dark preference: the desktop portal's colour scheme where a
/// portal answers, else GTK's dark-theme preference, which only the toolkit reads (from the
/// desktop's XSETTINGS or its settings file), both followed live.
class Appearance {
public:
    /// `changed` runs on the main loop's thread after the scheme changed. `bus` may be null.
    Appearance(GDBusConnection* bus, std::function<void()> changed);
    Appearance(const Appearance&) = delete;
    Appearance& operator=(const Appearance&) = delete;

    ColorScheme scheme() const { return portal_ ? portal_->scheme() : gtkScheme_; }

private:
    void followGtkSetting();
    static void gtkSettingChanged(GObject*, GParamSpec*, gpointer self);

    std::function<void()> changed_;
    std::unique_ptr<PortalColorScheme> portal_;
    /// GTK's preference, where no portal answers.
    ColorScheme gtkScheme_ = ColorScheme::light;
    SignalConnection darkThemeWatch_;
};

}  // namespace kelda
