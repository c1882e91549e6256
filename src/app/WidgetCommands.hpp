#pragma once

#include "app/Command.hpp"
#include "app/FaceCommand.hpp"

namespace kelda {

/// `widgets`: lists the bundle's widgets as JSON: kind, display name, description and families.
class WidgetsCommand final : public Command {
public:
    WidgetsCommand() : Command("widgets", "List the bundle's widgets as JSON") {}
    int run(const ToolRun& tool, const Clock& clock) override;
};

/// `tree WIDGET …`: prints the face the host would draw for the request as a JSON view tree.
class TreeCommand final : public FaceCommand {
public:
    TreeCommand() : FaceCommand("tree", "Print a widget's face as a JSON view tree") {}

private:
    int runFace(const ChosenFace& face, const ToolRun& tool, const Clock& clock) override;
};

}  // namespace kelda
