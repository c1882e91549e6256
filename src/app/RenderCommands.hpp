#pragma once

#include <filesystem>
#include <ostream>
#include <vector>

#include "app/ProviderRequest.hpp"
#include "platform/Clock.hpp"
#include "platform/Environment.hpp"
#include "render/Geometry.hpp"
#include "widgets/KELDAWidgets.hpp"

namespace kelda {

/// Draws the face the host would show for `request` into a PNG file, written whole or not at all.
int renderCommand(const GlanceConfiguration& widget, const Environment& environment, TimelineRequest request,
                  const Clock& clock, int scale, const std::filesystem::path& output, std::ostream& out);

/// Draws every widget in every family it offers and both schemes from the gallery entry, one PNG
/// each, plus an overview sheet with a caption under every tile.
int galleryCommand(const std::vector<GlanceConfiguration>& widgets, const Clock& clock,
                   const std::filesystem::path& folder, std::ostream& out);

/// Prints the URL a click at `point` (points from the tile's top-left corner) opens; exits 1 when
/// the click opens nothing.
int clickCommand(const GlanceConfiguration& widget, const Environment& environment, TimelineRequest request,
                 const Clock& clock, Point point, std::ostream& out, std::ostream& err);

}  // namespace kelda
