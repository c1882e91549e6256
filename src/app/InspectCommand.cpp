#include "app/InspectCommand.hpp"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <variant>

#include "app/SnapshotJson.hpp"
#include "model/Container.hpp"
#include "model/SnapshotDecoder.hpp"
#include "model/Store.hpp"

namespace kelda {

namespace {

/// Why a file could not be read, as far as the file system tells.
std::string unreadableReason(const std::filesystem::path& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found) return "no such file";
    if (error) return error.message();
    if (status.type() != std::filesystem::file_type::regular) return "not a regular file";
    if (std::filesystem::file_size(path, error) > static_cast<std::uintmax_t>(snapshotSizeLimit)) {
        return "larger than " + std::to_string(snapshotSizeLimit >> 20) + " MiB, which no snapshot is";
    }
    return "cannot be read whole (no permission, or it changed while it was read)";
}

}  // namespace

void InspectCommand::addOptions(CLI::App& command) {
    CLI::Option* fileArgument =
        command.add_option("FILE", file_, "Snapshot file (default: the container's glance.json)");
    command.add_flag("--sample", sample_, "Print the built-in sample day instead, as a glance.json would hold it")
        ->excludes(fileArgument);
}

int InspectCommand::run(const ToolRun& tool, const Clock& clock) {
    if (sample_) {
        tool.out << snapshotJson(Store::sample(clock)).dump(2) << "\n";
        return 0;
    }
    std::filesystem::path path;
    if (file_) {
        path = *file_;
    } else {
        const auto container = sharedContainer();
        if (!container) {
            tool.err << "kelda-widgets: no shared container (set KELDA_CONTAINER or --container to an existing folder)\n";
            return 1;
        }
        path = *container / snapshotFileName;
    }

    const auto bytes = readSnapshotFile(path);
    if (!bytes) {
        tool.err << "kelda-widgets: " << path.string() << ": " << unreadableReason(path) << "\n";
        return 1;
    }

    const DecodeResult result = decodeSnapshot(*bytes, bytes->capacity() - bytes->size());
    if (const auto* failure = std::get_if<DecodeFailure>(&result)) {
        tool.err << "kelda-widgets: " << path.string() << ": rejected: " << failure->path << ": " << failure->reason
                 << "\n";
        return 1;
    }
    tool.out << snapshotJson(std::get<Snapshot>(result)).dump(2) << "\n";
    return 0;
}

}  // namespace kelda
