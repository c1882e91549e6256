#pragma once

#include <optional>

#include "platform/View.hpp"
#include "render/Geometry.hpp"

namespace kelda::layout {

/// The proposal less the padding, never below zero; an unspecified axis stays unspecified.
ProposedSize inset(ProposedSize proposal, const node::Padding& padding);

/// The size of padded content that chose `content`.
Size padded(Size content, const node::Padding& padding);

/// Where padded content begins inside the padding's `frame`.
Point contentOrigin(Rect frame, const node::Padding& padding);

/// What a fixed frame proposes to its content: its own lengths, and the proposal where it sets none.
ProposedSize childProposal(const node::Frame& frame, ProposedSize proposal);

/// What a flexible frame proposes to its content, per axis: the ideal length (if any) for an
/// unspecified proposal, a given one clamped by the bounds that are set.
ProposedSize childProposal(const node::FlexibleFrame& frame, ProposedSize proposal);

/// A fixed frame's size around content that chose `content`.
Size frameSize(const node::Frame& frame, Size content);

/// A flexible frame's size, per axis: the content's, widened towards what it proposed to the
/// content (`inner`) as far as the bounds allow; no bounds, and it hugs.
Size frameSize(const node::FlexibleFrame& frame, ProposedSize inner, Size content);

}  // namespace kelda::layout
