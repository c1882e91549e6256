#pragma once

#include <filesystem>
#include <string>

#include "support/ChildProcess.hpp"

namespace kelda::testing {

/// A private D-Bus session bus: its own dbus-daemon listening in `folder`, which starts on demand
/// only the services a test puts into `servicesFolder()`, so that nothing of the machine's desktop
/// answers on it.
class SessionBus {
public:
    explicit SessionBus(const std::filesystem::path& folder);

    /// The value for DBUS_SESSION_BUS_ADDRESS.
    const std::string& address() const { return address_; }
    /// Where `<name>.service` files tell the bus how to start the owner of `<name>` when it is called.
    static std::filesystem::path servicesFolder(const std::filesystem::path& folder) { return folder / "services"; }

private:
    static Command daemonCommand(const std::filesystem::path& folder);

    ChildProcess daemon_;
    std::string address_;
};

}  // namespace kelda::testing
