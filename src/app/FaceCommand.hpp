#pragma once

#include <string>

#include "app/Command.hpp"
#include "app/CommandOptions.hpp"
#include "platform/Environment.hpp"

namespace kelda {

/// The face a face command works on, as its options chose it.
struct ChosenFace {
    const GlanceConfiguration& widget;
    Environment environment;
    TimelineRequest request;
};

/// A command on one widget's face: `tree`, `render` and `click` take the same WIDGET, family, scheme
/// and request, and refuse alike, with exit 2, a widget the bundle lacks or a family it does not offer.
class FaceCommand : public Command {
public:
    void addOptions(CLI::App& command) override;
    int run(const ToolRun& tool, const Clock& clock) final;

protected:
    using Command::Command;

    /// Runs the command on a face the widget offers.
    virtual int runFace(const ChosenFace& face, const ToolRun& tool, const Clock& clock) = 0;

private:
    std::string widget_;
    std::string family_ = "small";
    std::string scheme_ = "light";
    RequestFlags request_;
};

}  // namespace kelda
