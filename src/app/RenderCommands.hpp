#pragma once

#include <string>

#include "app/Command.hpp"
#include "app/FaceCommand.hpp"

namespace kelda {

/// `render WIDGET … -o FILE.png`: draws the face the host would show into a PNG file, written whole
/// or not at all.
class RenderCommand final : public FaceCommand {
public:
    RenderCommand() : FaceCommand("render", "Draw a widget's face into a PNG file") {}
    void addOptions(CLI::App& command) override;

private:
    int runFace(const ChosenFace& face, const ToolRun& tool, const Clock& clock) override;

    int scale_ = 2;
    std::string output_;
};

/// `gallery [-o DIR]`: draws every widget in every family it offers and both schemes from the
/// gallery entry, one PNG each, plus an overview sheet with a caption under every tile.
class GalleryCommand final : public Command {
public:
    GalleryCommand()
        : Command("gallery", "Draw every widget in every family and scheme from the gallery entry") {}
    void addOptions(CLI::App& command) override;
    int run(const ToolRun& tool, const Clock& clock) override;

private:
    std::string folder_ = "gallery";
};

/// `click WIDGET … --at X,Y`: prints the URL a click at that point (points from the tile's top-left
/// corner) opens; exits 1 when the click opens nothing, 2 when the point lies off the tile.
class ClickCommand final : public FaceCommand {
public:
    ClickCommand() : FaceCommand("click", "Print the URL a click on a widget opens") {}
    void addOptions(CLI::App& command) override;

private:
    int runFace(const ChosenFace& face, const ToolRun& tool, const Clock& clock) override;

    std::string at_;
};

}  // namespace kelda
