// How a layout pass sets texts: how far one shrinks, where it is cut, and how much of it is set at all.
#include "render/LayoutPass.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "render/ShowableText.hpp"
#include "render/ShownText.hpp"

namespace kelda::layout {

namespace {

/// The most a text's showable start is lengthened when invisible characters kept it from overflowing.
constexpr double maximumStretch = 16;
/// How finely the shrinking of a text is searched for.
constexpr double scalePrecision = 0.01;

std::optional<double> finiteOrNothing(std::optional<double> length) {
    return length && std::isfinite(*length) ? length : std::nullopt;
}

}  // namespace

const TextLayout& LayoutPass::textLayout(const View& view, const node::Text& text, ProposedSize proposal,
                                         const InheritedStyle& inherited) {
    const LayoutKey key = textKey(view, proposal, inherited);
    if (const TextLayout* known = texts_.find(key)) return *known;

    const std::optional<double> wrapWidth = finiteOrNothing(proposal.width);
    const std::optional<double> maximumHeight = finiteOrNothing(proposal.height);
    const auto runAt = [&](double scale) {
        return TextRun{Font{inherited.font.size * scale, inherited.font.weight}, inherited.tracking * scale,
                       wrapWidth, inherited.lineLimit};
    };
    const auto fits = [&](const TextMeasurement& measurement) {
        return !measurement.truncated && (!maximumHeight || measurement.size.height <= *maximumHeight);
    };
    const double minimumScale = std::clamp(inherited.minimumScaleFactor, scalePrecision, 1.0);
    const std::string shown = setText(text, proposal, inherited, runAt(minimumScale));

    TextRun run = runAt(1);
    TextMeasurement measurement = measurer_.measure(shown, run);
    if (!fits(measurement) && minimumScale < 1) {
        TextRun fitting = runAt(minimumScale);
        TextMeasurement fittingMeasurement = measurer_.measure(shown, fitting);
        if (fits(fittingMeasurement)) {
            // The largest scale that fits lies between `smallest` (fits) and `largest` (does not).
            double smallest = minimumScale;
            double largest = 1;
            while (largest - smallest > scalePrecision) {
                const double middle = (smallest + largest) / 2;
                TextRun candidate = runAt(middle);
                TextMeasurement candidateMeasurement = measurer_.measure(shown, candidate);
                if (fits(candidateMeasurement)) {
                    smallest = middle;
                    fitting = std::move(candidate);
                    fittingMeasurement = candidateMeasurement;
                } else {
                    largest = middle;
                }
            }
        }
        run = std::move(fitting);
        measurement = fittingMeasurement;
    }
    if (maximumHeight && measurement.size.height > *maximumHeight && measurement.lineCount > 0) {
        const double lineHeight = measurement.size.height / measurement.lineCount;
        run.maxLines = std::max(1, static_cast<int>(std::floor(*maximumHeight / lineHeight)));
        measurement = measurer_.measure(shown, run);
    }
    return texts_.remember(key, TextLayout{PlacedText{shown, std::move(run)}, measurement});
}

std::string LayoutPass::setText(const node::Text& text, ProposedSize proposal, const InheritedStyle& inherited,
                                const TextRun& smallest) const {
    const std::string whole = shownText(text);
    // Unwrapped lines and unbounded heights only size a text for its neighbours; beyond the
    // area laid out nothing of it shows.
    const TextRoom room{inherited.lineLimit, finiteOrNothing(proposal.width).value_or(reach_.width),
                        finiteOrNothing(proposal.height).value_or(reach_.height), smallest.font.size,
                        smallest.tracking};
    // Invisible characters can take more of a line than the cut allows for; then more is kept,
    // within a bound, so that a text of nothing but them costs no more than a visible one.
    const auto overflows = [&](const TextMeasurement& measurement) {
        return measurement.truncated || measurement.size.height > *room.height ||
               (!smallest.wrapWidth && measurement.size.width > *room.width);
    };
    ShowableText showable = showableText(whole, room);
    for (double stretch = 2; stretch <= maximumStretch && showable.cut &&
                             !overflows(measurer_.measure(showable.text, smallest));
         stretch *= 2) {
        showable = showableText(whole, room, stretch);
    }
    return std::move(showable.text);
}

}  // namespace kelda::layout
