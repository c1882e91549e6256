#pragma once

#include <optional>
#include <string>

#include "app/Command.hpp"
#include "desktop/placement/HostOptions.hpp"

namespace kelda {

/// `host`: runs the desktop host through the program's runner, or, in the tool, which links no
/// desktop, hands the whole command line over to the desktop host program, help included.
/// `--autostart on|off` only configures the session, here.
class DesktopHostCommand final : public Command {
public:
    DesktopHostCommand()
        : Command("host", "Put the widgets on the desktop and keep them current until ended") {}
    void addOptions(CLI::App& command) override;
    int run(const ToolRun& tool, const Clock& clock) override;
    std::optional<int> help(const ToolRun& tool) override;
    bool setsText(const ToolRun& tool) const override;

private:
    HostOptions options_;
    std::string scheme_;
    std::string autostart_;
};

/// A request to the running host about every widget or those of one kind named by an optional
/// WIDGET; exit 1 when no host takes it.
class KindRequestCommand : public Command {
public:
    void addOptions(CLI::App& command) override;
    int run(const ToolRun& tool, const Clock& clock) override;

protected:
    /// Asks the host about `kind`, or every widget; one line of what went wrong, or nothing.
    using Request = std::optional<std::string> (*)(const std::optional<std::string>& kind);

    KindRequestCommand(const char* commandName, const char* commandSummary, Request request)
        : Command(commandName, commandSummary), request_(request) {}

private:
    Request request_;
    std::optional<std::string> widget_;
};

/// `reload [WIDGET]`: asks the running host to reload every timeline, or one widget's.
class ReloadCommand final : public KindRequestCommand {
public:
    ReloadCommand();
};

/// `focus [WIDGET]`: gives the keyboard to a widget on the desktop, the next one on each call, opening nothing.
class FocusCommand final : public KindRequestCommand {
public:
    FocusCommand();
};

/// `edit`: opens the running host's gallery; exit 1 when no host takes the request.
class EditCommand final : public Command {
public:
    EditCommand() : Command("edit", "Open the running host's gallery to add widgets and arrange them") {}
    int run(const ToolRun& tool, const Clock& clock) override;
};

}  // namespace kelda
