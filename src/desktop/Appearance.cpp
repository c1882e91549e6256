#include "desktop/Appearance.hpp"

#include <utility>

namespace kelda {

namespace {

/// GTK's dark-theme preference in `settings`, as a colour scheme.
ColorScheme preferredScheme(GObject* settings) {
    gboolean dark = FALSE;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, nullptr);
    return dark ? ColorScheme::dark : ColorScheme::light;
}

}  // namespace

Appearance::Appearance(GDBusConnection* bus, std::function<void()> changed)
    : changed_(std::move(changed)), portal_(PortalColorScheme::follow(bus, changed_)) {
    if (!portal_) followGtkSetting();
}

void Appearance::followGtkSetting() {
    GtkSettings* settings = gtk_settings_get_default();
    if (!settings) return;
    gtkScheme_ = preferredScheme(G_OBJECT(settings));
    darkThemeWatch_ = SignalConnection(settings, "notify::gtk-application-prefer-dark-theme",
                                       G_CALLBACK(&Appearance::gtkSettingChanged), this);
}

void Appearance::gtkSettingChanged(GObject* settings, GParamSpec*, gpointer self) {
    auto* appearance = static_cast<Appearance*>(self);
    const ColorScheme scheme = preferredScheme(settings);
    if (scheme == appearance->gtkScheme_) return;
    appearance->gtkScheme_ = scheme;
    appearance->changed_();
}

}  // namespace kelda
