#pragma once

#include <functional>
#include <ostream>
#include <vector>

#include "desktop/placement/HostOptions.hpp"
#include "platform/Clock.hpp"
#include "widgets/KELDAWidgets.hpp"

namespace kelda {

/// Runs the desktop host as `host` asked and returns its exit status, as runDesktopHost does.
using DesktopHostRunner = std::function<int(const std::vector<GlanceConfiguration>& widgets, const HostOptions& options,
                                            const Clock& providerClock, std::ostream& err)>;

/// The `kelda-widgets` command line, the host stand-in for `widgets`: exits 0 on success, 1 when
/// what was asked for is absent or rejected, 2 on bad usage. Data goes to `out`, diagnostics to `err`.
/// `host` runs through `runHost`, but for `--autostart`, which the command line does itself. Without
/// a runner, as in the tool, which links no desktop, `host` and its help are handed over, command
/// line and all, to the desktop host program, which parses them alike. Every other command runs
/// with the widgets' fonts pinned for the whole process.
int runTool(int argc, const char* const argv[], const std::vector<GlanceConfiguration>& widgets,
            const DesktopHostRunner& runHost, std::ostream& out, std::ostream& err);

/// The whole of a program that runs the command line on standard output and error: in the user's
/// language, on the bundle the extension's entry point hands over.
int toolMain(int argc, const char* const argv[], const DesktopHostRunner& runHost);

}  // namespace kelda
