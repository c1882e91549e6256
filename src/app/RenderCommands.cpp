#include "app/RenderCommands.hpp"

#include <string>

#include "app/OutputFile.hpp"
#include "render/ContactSheet.hpp"
#include "render/HitTest.hpp"
#include "render/PngEncoder.hpp"
#include "render/TileRenderer.hpp"

namespace kelda {

namespace {

std::string_view familyName(WidgetFamily family) { return family == WidgetFamily::systemSmall ? "small" : "medium"; }
std::string_view schemeName(ColorScheme scheme) { return scheme == ColorScheme::dark ? "dark" : "light"; }

/// The kind's own part, after the bundle identifier: "todos" for the To-dos widget.
std::string kindSuffix(const std::string& kind) { return kind.substr(kind.rfind('.') + 1); }

RenderedTile renderFace(const TileRenderer& renderer, const GlanceConfiguration& widget,
                        const Environment& environment, const GlanceEntry& entry, int scale) {
    return renderer.render(widget.content(entry, environment), environment.family, scale);
}

}  // namespace

int renderCommand(const GlanceConfiguration& widget, const Environment& environment, TimelineRequest request,
                  const Clock& clock, int scale, const std::filesystem::path& output, std::ostream& out) {
    const GlanceEntry entry = requestEntry(GlanceProvider(clock), request);
    const RenderedTile tile = renderFace(TileRenderer(), widget, environment, entry, scale);
    writeFileAtomically(output, encodePng(tile.surface.get()));
    out << output.string() << "\n";
    return 0;
}

int galleryCommand(const std::vector<GlanceConfiguration>& widgets, const Clock& clock,
                   const std::filesystem::path& folder, std::ostream& out) {
    std::filesystem::create_directories(folder);
    const GlanceEntry entry = requestEntry(GlanceProvider(clock), TimelineRequest::preview);
    const TileRenderer renderer;
    std::vector<std::vector<SheetTile>> sheet;
    for (const GlanceConfiguration& widget : widgets) {
        std::vector<SheetTile>& row = sheet.emplace_back();
        for (WidgetFamily family : widget.supportedFamilies) {
            for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
                RenderedTile tile = renderFace(renderer, widget, Environment{family, scheme}, entry, 2);
                const std::string name = kindSuffix(widget.kind) + "-" + std::string(familyName(family)) + "-" +
                                         std::string(schemeName(scheme));
                const auto path = folder / (name + ".png");
                writeFileAtomically(path, encodePng(tile.surface.get()));
                out << path.string() << "\n";
                row.push_back(SheetTile{std::move(tile.surface), name});
            }
        }
    }
    const auto overview = folder / "gallery.png";
    writeFileAtomically(overview, encodePng(drawContactSheet(sheet, 2).get()));
    out << overview.string() << "\n";
    return 0;
}

int clickCommand(const GlanceConfiguration& widget, const Environment& environment, TimelineRequest request,
                 const Clock& clock, Point point, std::ostream& out, std::ostream& err) {
    const GlanceEntry entry = requestEntry(GlanceProvider(clock), request);
    const RenderedTile tile = renderFace(TileRenderer(), widget, environment, entry, 1);
    const std::optional<std::string> url = hitTest(tile.content, point);
    if (!url) {
        err << "kelda-widgets: a click there opens nothing\n";
        return 1;
    }
    out << *url << "\n";
    return 0;
}

}  // namespace kelda
