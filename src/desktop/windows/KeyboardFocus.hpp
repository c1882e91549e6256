#pragma once

#include <cairo.h>

#include <cstddef>
#include <optional>

#include "desktop/placement/ReadingOrder.hpp"
#include "render/AccessibleContent.hpp"

namespace kelda {

/// The link the focus moves to from `current` (an index into `content.elements`, none when no link
/// has the focus), in reading order. Past the last link it wraps to the first and the other way
/// round, since a widget has nothing else to move to. None when the face has no links.
std::optional<std::size_t> nextLink(const AccessibleContent& content, std::optional<std::size_t> current,
                                    FocusDirection direction);

/// Where the focus goes when a new face replaces the one whose link `focused` (at index `index`)
/// had it: to the same link (same name and URL), else to the link to the same URL nearest in
/// reading order, as rows sharing a URL do, else to the link nearest where it was; none when the
/// new face has no links.
std::optional<std::size_t> linkAfterChange(const AccessibleContent& content, const AccessibleElement& focused,
                                           std::size_t index);

/// Strokes the focus ring around `link`: coral, 2 points wide, 2 points outside the link's outline
/// and following its shape, whatever the colour scheme.
void drawFocusRing(cairo_t* context, const AccessibleElement& link);

}  // namespace kelda
