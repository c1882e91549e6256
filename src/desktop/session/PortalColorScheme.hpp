#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>

#include "platform/Environment.hpp"

namespace kelda {

/// The desktop portal's light or dark preference (`org.freedesktop.appearance` `color-scheme`),
/// followed live.
class PortalColorScheme {
public:
    /// Follows the portal on `bus`; `changed` runs on the main loop's thread after the scheme
    /// changed. None when no portal answers.
    static std::unique_ptr<PortalColorScheme> follow(GDBusConnection* bus, std::function<void()> changed);
    ~PortalColorScheme();
    PortalColorScheme(const PortalColorScheme&) = delete;
    PortalColorScheme& operator=(const PortalColorScheme&) = delete;

    ColorScheme scheme() const { return scheme_; }

private:
    PortalColorScheme(GDBusConnection* bus, ColorScheme scheme, std::function<void()> changed);
    static void settingChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                               GVariant* parameters, gpointer self);

    GDBusConnection* bus_;
    ColorScheme scheme_;
    std::function<void()> changed_;
    guint subscription_ = 0;
};

/// The portal's `color-scheme` value as a scheme: 1 asks for dark, anything else is light.
ColorScheme schemeFromPortal(GVariant* value);

}  // namespace kelda
