#pragma once

#include <string>
#include <vector>

#include "render/CairoHandle.hpp"

namespace kelda {

/// One drawn tile for the overview, with the caption set under it.
struct SheetTile {
    SurfaceHandle surface;
    std::string caption;
};

/// Lays tiles out in rows, one row per entry of `rows`, each tile with its caption beneath, on a
/// neutral ground that lets light and dark tiles both stand out. The tiles are drawn 1:1, so they
/// must all share `scale`, the sheet's pixels per point.
SurfaceHandle drawContactSheet(const std::vector<std::vector<SheetTile>>& rows, int scale);

}  // namespace kelda
