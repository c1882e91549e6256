#pragma once

#include <optional>
#include <string>

#include "app/Command.hpp"

namespace kelda {

/// `inspect [FILE | --sample]`: decodes FILE (default: the shared container's glance.json) and
/// prints it as JSON; a rejected document exits 1 with the reason and its JSON path, which the
/// widgets themselves never show. `--sample` prints the built-in sample day instead, as JSON that a
/// glance.json may hold, written at the clock's now.
class InspectCommand final : public Command {
public:
    InspectCommand() : Command("inspect", "Decode a snapshot file and print it as JSON") {}
    void addOptions(CLI::App& command) override;
    int run(const ToolRun& tool, const Clock& clock) override;

private:
    std::optional<std::string> file_;
    bool sample_ = false;
};

}  // namespace kelda
