#include "app/RenderCommands.hpp"

#include <CLI/CLI.hpp>
#include <cmath>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "render/ContactSheet.hpp"
#include "render/HitTest.hpp"
#include "render/PngEncoder.hpp"
#include "render/TileRenderer.hpp"
#include "render/WidgetTile.hpp"
#include "utility/files/AtomicFile.hpp"

namespace kelda {

namespace {

const CLI::Validator pixelsPerPoint(
    [](const std::string& text) -> std::string {
        const auto value = parseNumber<int>(text);
        return value && *value >= 1 && *value <= 16 ? std::string() : "expected a whole number from 1 to 16: " + text;
    },
    "INT in [1 - 16]", "scale");

/// "X,Y" in points, or nothing when it is not two finite numbers.
std::optional<Point> parsePoint(std::string_view text) {
    const auto comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const auto x = parseNumber<double>(text.substr(0, comma));
    const auto y = parseNumber<double>(text.substr(comma + 1));
    if (!x || !y || !std::isfinite(*x) || !std::isfinite(*y)) return std::nullopt;
    return Point{*x, *y};
}

const CLI::Validator pointInPoints(
    [](const std::string& text) -> std::string {
        return parsePoint(text) ? std::string() : "expected X,Y in points, such as 40,120: " + text;
    },
    "X,Y", "point");

RenderedTile renderFace(const TileRenderer& renderer, const GlanceConfiguration& widget,
                        const Environment& environment, const GlanceEntry& entry, int scale,
                        TextStyle style = TextStyle::shown) {
    return renderer.render(widget.content(entry, environment), environment.family, scale, style);
}

/// Makes `folder` and those above it that are missing; throws with one line saying why it cannot.
void makeFolder(const std::filesystem::path& folder) {
    std::error_code error;
    if (std::filesystem::exists(folder, error) && !std::filesystem::is_directory(folder, error)) {
        throw std::runtime_error(folder.string() + ": exists and is not a folder");
    }
    std::filesystem::create_directories(folder, error);
    if (error) throw std::runtime_error(folder.string() + ": " + error.message());
}

}  // namespace

void RenderCommand::addOptions(CLI::App& command) {
    FaceCommand::addOptions(command);
    command.add_option("--scale", scale_, "Pixels per point, 1 to 16 (default 2)")->check(pixelsPerPoint);
    command.add_option("-o,--output", output_, "The PNG file to write")
        ->required()
        ->type_name("FILE.png")
        ->check(nonEmptyPath());
}

int RenderCommand::runFace(const ChosenFace& face, const ToolRun& tool, const Clock& clock) {
    const GlanceEntry entry = requestEntry(GlanceProvider(clock), face.request);
    // The host draws a placeholder's texts redacted.
    const TextStyle style = face.request == TimelineRequest::placeholder ? TextStyle::redacted : TextStyle::shown;
    const RenderedTile tile = renderFace(TileRenderer(), face.widget, face.environment, entry, scale_, style);
    const std::filesystem::path output = output_;
    writeFileAtomically(output, encodePng(tile.surface.get()));
    tool.out << output.string() << "\n";
    return 0;
}

void GalleryCommand::addOptions(CLI::App& command) {
    command.add_option("-o,--output", folder_, "The folder to draw into (default: gallery)")
        ->type_name("DIR")
        ->check(nonEmptyPath());
}

int GalleryCommand::run(const ToolRun& tool, const Clock& clock) {
    // Everything is drawn before the first file is written, so only a write can stop the gallery midway.
    const GlanceEntry entry = requestEntry(GlanceProvider(clock), TimelineRequest::preview);
    const TileRenderer renderer;
    std::vector<std::vector<SheetTile>> sheet;
    std::size_t pictures = 1;  // the overview
    for (const GlanceConfiguration& widget : tool.widgets) {
        std::vector<SheetTile>& row = sheet.emplace_back();
        for (WidgetFamily family : widget.supportedFamilies) {
            for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
                RenderedTile tile = renderFace(renderer, widget, Environment{family, scheme}, entry, 2);
                const std::string name = kindSuffix(widget.kind) + "-" + std::string(familyName(family)) + "-" +
                                         std::string(schemeName(scheme));
                row.push_back(SheetTile{std::move(tile.surface), name});
                ++pictures;
            }
        }
    }
    const SurfaceHandle overview = drawContactSheet(sheet, 2);

    const std::filesystem::path folder = folder_;
    makeFolder(folder);
    std::size_t written = 0;
    const auto write = [&](const std::filesystem::path& path, cairo_surface_t* surface) {
        writeFileAtomically(path, encodePng(surface));
        tool.out << path.string() << "\n";
        ++written;
    };
    try {
        for (const std::vector<SheetTile>& row : sheet) {
            for (const SheetTile& tile : row) write(folder / (tile.caption + ".png"), tile.surface.get());
        }
        write(folder / "gallery.png", overview.get());
    } catch (const std::exception& error) {
        // Each file is whole, but the folder is not the gallery asked for: say how far it got.
        throw std::runtime_error("gallery incomplete, " + std::to_string(written) + " of " + std::to_string(pictures) +
                                 " files written: " + error.what());
    }
    return 0;
}

void ClickCommand::addOptions(CLI::App& command) {
    FaceCommand::addOptions(command);
    command.add_option("--at", at_, "Where to click, in points from the tile's top-left corner")
        ->required()
        ->check(pointInPoints);
}

int ClickCommand::runFace(const ChosenFace& face, const ToolRun& tool, const Clock& clock) {
    const Point point = *parsePoint(at_);
    const Size tile = widgetTile(face.environment.family).size;
    if (point.x < 0 || point.y < 0 || point.x >= tile.width || point.y >= tile.height) {
        tool.err << "kelda-widgets: --at " << at_ << " lies outside the " << tile.width << " x " << tile.height
                 << " point tile\n";
        return 2;
    }
    const GlanceEntry entry = requestEntry(GlanceProvider(clock), face.request);
    // Where a click lands is known from the layout alone: nothing is drawn to answer it.
    const LaidOutFace laidOut =
        TileRenderer().layout(face.widget.content(entry, face.environment), face.environment.family);
    const std::optional<std::string> url = hitTest(laidOut.content, point);
    if (!url) {
        tool.err << "kelda-widgets: a click there opens nothing\n";
        return 1;
    }
    tool.out << *url << "\n";
    return 0;
}

}  // namespace kelda
