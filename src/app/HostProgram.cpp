#include "app/HostProgram.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "desktop/base/QuotedText.hpp"
#include "kelda/BuildSettings.hpp"
#include "platform/BundleResources.hpp"

namespace kelda {

int handOverToHostProgram(const char* const argv[], std::ostream& err) {
    const std::optional<std::filesystem::path> tool = runningProgram();
    if (!tool) {
        err << "kelda-widgets: cannot find the desktop host program: this program's own file is unknown\n";
        return 1;
    }
    const std::filesystem::path folder = tool->parent_path();
    const std::filesystem::path installed = (folder / installedHostFolderFromTool / hostProgramName).lexically_normal();
    for (const std::filesystem::path& place : {folder / hostProgramName, installed}) {
        // execv returns only when it failed; a missing file sends the search on to the next place.
        ::execv(place.c_str(), const_cast<char* const*>(argv));
        const int fault = errno;
        if (fault != ENOENT && fault != ENOTDIR) {
            err << "kelda-widgets: cannot start the desktop host program " << quotedText(place.string()) << ": "
                << std::strerror(fault) << "\n";
            return 1;
        }
    }
    err << "kelda-widgets: the desktop host program is not installed: no " << quotedText(installed.string()) << "\n";
    return 1;
}

}  // namespace kelda
