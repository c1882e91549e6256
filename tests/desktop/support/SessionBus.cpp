#include "desktop/support/SessionBus.hpp"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>

namespace kelda::testing {

Command SessionBus::daemonCommand(const std::filesystem::path& folder) {
    std::filesystem::create_directories(servicesFolder(folder));
    const auto configuration = folder / "session.conf";
    std::ofstream(configuration) << R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=)" << folder.string() << R"(</listen>
  <auth>EXTERNAL</auth>
  <servicedir>)" << servicesFolder(folder).string() << R"(</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
    const char* path = ::getenv("PATH");
    return {{"/usr/bin/dbus-daemon", "--config-file=" + configuration.string(), "--nofork", "--nopidfile",
             "--print-address=1"},
            {{"PATH", path ? path : "/usr/bin:/bin"}}};
}

SessionBus::SessionBus(const std::filesystem::path& folder) : daemon_(daemonCommand(folder)) {
    const auto address = daemon_.output().waitFor([](const std::string&) { return true; }, 0, std::chrono::seconds(30));
    if (!address) throw std::runtime_error("dbus-daemon gave no address: " + daemon_.errors().text());
    address_ = *address;
}

}  // namespace kelda::testing
