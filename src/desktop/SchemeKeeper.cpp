#include "desktop/SchemeKeeper.hpp"

#include <gtk/gtk.h>

#include <utility>

namespace kelda {

SchemeKeeper::SchemeKeeper(GDBusConnection* bus, std::optional<SchemeSetting> commandLine, SchemeSetting setting,
                           Changed changed)
    : bus_(bus), commandLine_(commandLine), setting_(setting), changed_(std::move(changed)) {
    choose();
    applyToGtk();
}

void SchemeKeeper::follow(SchemeSetting setting) {
    if (setting == setting_) return;
    setting_ = setting;
    choose();
    apply();
}

void SchemeKeeper::choose() {
    const SchemeSetting setting = commandLine_.value_or(setting_);
    if (setting == SchemeSetting::automatic) {
        if (!appearance_) appearance_.emplace(bus_, [this] { apply(); });
    } else {
        appearance_.reset();
        fixed_ = setting == SchemeSetting::dark ? ColorScheme::dark : ColorScheme::light;
    }
}

void SchemeKeeper::apply() {
    changed_(scheme());
    applyToGtk();
}

void SchemeKeeper::applyToGtk() const {
    // Set only when it differs, so that where the scheme comes from this very setting, it goes on
    // following the desktop.
    const bool dark = scheme() == ColorScheme::dark;
    GtkSettings* gtkSettings = gtk_settings_get_default();
    gboolean gtkDark = FALSE;
    g_object_get(gtkSettings, "gtk-application-prefer-dark-theme", &gtkDark, nullptr);
    if (static_cast<bool>(gtkDark) != dark) {
        g_object_set(gtkSettings, "gtk-application-prefer-dark-theme", dark, nullptr);
    }
}

}  // namespace kelda
