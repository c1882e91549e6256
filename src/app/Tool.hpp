#pragma once

#include <ostream>
#include <vector>

#include "widgets/KELDAWidgets.hpp"

namespace kelda {

/// The `kelda-widgets` command line, the host stand-in for `widgets`: exits 0 on success, 1 when
/// what was asked for is absent or rejected, 2 on bad usage. Data goes to `out`, diagnostics to `err`.
int runTool(int argc, const char* const argv[], const std::vector<GlanceConfiguration>& widgets, std::ostream& out,
            std::ostream& err);

}  // namespace kelda
