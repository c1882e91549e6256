#pragma once

#include <ostream>

namespace kelda {

/// Replaces this process with the desktop host program on the same command line, so that the host
/// keeps the process id, the arguments, the signals and the exit status, and parses the command
/// line as the tool did. The program is looked for beside the running tool, as the build tree keeps
/// it, then where an installation puts it (`<prefix>/libexec/kelda-widgets/`). Returns 1, having
/// told `err` in one line, only when it is missing or cannot be started.
int handOverToHostProgram(const char* const argv[], std::ostream& err);

}  // namespace kelda
