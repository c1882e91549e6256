#pragma once

#include "app/Command.hpp"
#include "app/CommandOptions.hpp"

namespace kelda {

/// `timeline [--preview | --placeholder]`: asks the provider as the host would and prints what it
/// delivers as JSON.
class TimelineCommand final : public Command {
public:
    TimelineCommand() : Command("timeline", "Ask the provider as the host would and print the result") {}
    void addOptions(CLI::App& command) override { request_.addTo(command); }
    int run(const ToolRun& tool, const Clock& clock) override;

private:
    RequestFlags request_;
};

}  // namespace kelda
