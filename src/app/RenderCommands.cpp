#include "app/RenderCommands.hpp"

#include <filesystem>
#include <stdexcept>
#include <string>

#include "render/ContactSheet.hpp"
#include "render/HitTest.hpp"
#include "render/PngEncoder.hpp"
#include "render/TileRenderer.hpp"
#include "utility/files/AtomicFile.hpp"

namespace kelda {

namespace {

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

int renderCommand(const GlanceConfiguration& widget, const Environment& environment, TimelineRequest request,
                  const Clock& clock, int scale, const std::filesystem::path& output, std::ostream& out) {
    const GlanceEntry entry = requestEntry(GlanceProvider(clock), request);
    // The host draws a placeholder's texts redacted.
    const TextStyle style = request == TimelineRequest::placeholder ? TextStyle::redacted : TextStyle::shown;
    const RenderedTile tile = renderFace(TileRenderer(), widget, environment, entry, scale, style);
    writeFileAtomically(output, encodePng(tile.surface.get()));
    out << output.string() << "\n";
    return 0;
}

int galleryCommand(const std::vector<GlanceConfiguration>& widgets, const Clock& clock,
                   const std::filesystem::path& folder, std::ostream& out) {
    // Everything is drawn before the first file is written, so only a write can stop the gallery midway.
    const GlanceEntry entry = requestEntry(GlanceProvider(clock), TimelineRequest::preview);
    const TileRenderer renderer;
    std::vector<std::vector<SheetTile>> sheet;
    std::size_t pictures = 1;  // the overview
    for (const GlanceConfiguration& widget : widgets) {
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

    makeFolder(folder);
    std::size_t written = 0;
    const auto write = [&](const std::filesystem::path& path, cairo_surface_t* surface) {
        writeFileAtomically(path, encodePng(surface));
        out << path.string() << "\n";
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

int clickCommand(const GlanceConfiguration& widget, const Environment& environment, TimelineRequest request,
                 const Clock& clock, Point point, std::ostream& out, std::ostream& err) {
    const GlanceEntry entry = requestEntry(GlanceProvider(clock), request);
    // Where a click lands is known from the layout alone: nothing is drawn to answer it.
    const LaidOutFace face = TileRenderer().layout(widget.content(entry, environment), environment.family);
    const std::optional<std::string> url = hitTest(face.content, point);
    if (!url) {
        err << "kelda-widgets: a click there opens nothing\n";
        return 1;
    }
    out << *url << "\n";
    return 0;
}

}  // namespace kelda
