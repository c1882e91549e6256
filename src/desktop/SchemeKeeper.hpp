#pragma once

#include <gio/gio.h>

#include <functional>
#include <optional>

#include "desktop/Appearance.hpp"
#include "desktop/placement/Placement.hpp"

namespace kelda {

/// The colour scheme the host draws in: the one given on the command line, else host.ini's, the
/// desktop's when that is automatic. GTK's own drawing, of the gallery and the menus, follows it.
class SchemeKeeper {
public:
    /// Runs when the scheme may have changed.
    using Changed = std::function<void(ColorScheme scheme)>;

    /// `bus` may be null: the desktop's scheme then comes from GTK alone.
    SchemeKeeper(GDBusConnection* bus, std::optional<SchemeSetting> commandLine, SchemeSetting setting,
                 Changed changed);

    /// Follows host.ini's `setting` from now on.
    void follow(SchemeSetting setting);
    ColorScheme scheme() const { return appearance_ ? appearance_->scheme() : fixed_; }

private:
    /// Brings the appearance followed to the setting in force.
    void choose();
    /// Tells of the scheme, and gives it to GTK.
    void apply();
    void applyToGtk() const;

    GDBusConnection* bus_;
    std::optional<SchemeSetting> commandLine_;
    SchemeSetting setting_;
    Changed changed_;
    std::optional<Appearance> appearance_;
    ColorScheme fixed_ = ColorScheme::light;
};

}  // namespace kelda
