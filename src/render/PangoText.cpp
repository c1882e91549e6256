#include "render/PangoText.hpp"

#include <pango/pangocairo.h>

#include <algorithm>
#include <functional>
#include <string>
#include <unordered_map>

#include "render/FontSet.hpp"
#include "utility/glib/GlibHandles.hpp"

namespace kelda {
namespace {

// Widths beyond what Pango units can hold (including an infinite proposal) set on one line.
constexpr double widestWrap = G_MAXINT / PANGO_SCALE;

int pangoWidth(const std::optional<double>& wrapWidth) {
    if (!wrapWidth || !(*wrapWidth < widestWrap)) return -1;
    return pango_units_from_double(std::max(*wrapWidth, 0.0));
}

/// A text with the run it is set in: what decides a layout's lines, and so its cache key.
struct SetText {
    std::string text;
    TextRun run;
    bool operator==(const SetText&) const = default;
};

struct SetTextHash {
    std::size_t operator()(const SetText& key) const {
        std::size_t hash = std::hash<std::string>{}(key.text);
        const auto mix = [&hash](std::size_t value) { hash ^= value + 0x9e3779b97f4a7c15 + (hash << 6) + (hash >> 2); };
        mix(std::hash<double>{}(key.run.font.size));
        mix(static_cast<std::size_t>(key.run.font.weight));
        mix(std::hash<double>{}(key.run.tracking));
        mix(std::hash<std::optional<double>>{}(key.run.wrapWidth));
        mix(std::hash<std::optional<int>>{}(key.run.maxLines));
        return hash;
    }
};

/// A layout holding one text as it was set, and whether whole paragraphs were left out of it.
struct SetLayout {
    GObjectPointer<PangoLayout> layout;
    bool cut = false;
};

// Shaping is most of what setting a text costs, and layout measures the same texts at the same
// widths again, as does every redraw of an unchanged face; past this many the cache starts afresh.
constexpr std::size_t cachedLayoutLimit = 512;

/// `text` with each NUL shown as U+FFFD REPLACEMENT CHARACTER: Pango ends a text at its first NUL.
std::string withNulsReplaced(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (const char byte : text) {
        if (byte == '\0') {
            shown += "\uFFFD";
        } else {
            shown += byte;
        }
    }
    return shown;
}

PangoRectangle logicalExtents(PangoLayout* layout) {
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    return logical;
}

}  // namespace

struct PangoText::State {
    FontSet fonts;
    GObjectPointer<PangoContext> context{pango_font_map_create_context(fonts.fontMap())};
    std::unordered_map<SetText, SetLayout, SetTextHash> layouts;

    State() {
        // Unhinted outlines at unrounded positions keep advances proportional to the size, so a
        // text measured in points lands on the same pixels at any scale the context is drawn at.
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        pango_cairo_context_set_font_options(context.get(), options);
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(context.get(), false);
        // A fixed language keeps line breaking and fallback order independent of the user's locale.
        pango_context_set_language(context.get(), pango_language_from_string("en"));
    }

    /// `text` set with `run`, from the cache when it was set before.
    const SetLayout& layout(std::string_view text, const TextRun& run) {
        SetText key{std::string(text), run};
        if (const auto found = layouts.find(key); found != layouts.end()) return found->second;
        if (layouts.size() >= cachedLayoutLimit) layouts.clear();
        GObjectPointer<PangoLayout> created(pango_layout_new(context.get()));
        const bool cut = set(created.get(), text, run);
        return layouts.emplace(std::move(key), SetLayout{std::move(created), cut}).first->second;
    }

    /// Sets `text` with `run` in `target`; true when whole paragraphs were left out.
    static bool set(PangoLayout* target, std::string_view text, const TextRun& run) {
        pango_layout_set_wrap(target, PANGO_WRAP_WORD_CHAR);
        if (text.find('\0') != std::string_view::npos) {
            const std::string shown = withNulsReplaced(text);
            pango_layout_set_text(target, shown.data(), static_cast<int>(shown.size()));
        } else {
            pango_layout_set_text(target, text.data(), static_cast<int>(text.size()));
        }
        pango_layout_set_font_description(target, fontDescription(run.font).get());

        PangoAttrList* attributes = pango_attr_list_new();
        // A word broken across lines breaks between characters, without an inserted hyphen.
        pango_attr_list_insert(attributes, pango_attr_insert_hyphens_new(false));
        if (run.tracking != 0) {
            pango_attr_list_insert(attributes, pango_attr_letter_spacing_new(pango_units_from_double(run.tracking)));
        }
        pango_layout_set_attributes(target, attributes);
        pango_attr_list_unref(attributes);

        pango_layout_set_width(target, pangoWidth(run.wrapWidth));
        // Pango's ellipsis mode with the default height would cut every paragraph to one line.
        pango_layout_set_ellipsize(target, run.maxLines ? PANGO_ELLIPSIZE_END : PANGO_ELLIPSIZE_NONE);
        const int maxLines = std::max(run.maxLines.value_or(1), 1);
        pango_layout_set_height(target, run.maxLines ? -maxLines : -1);
        if (!run.maxLines || pango_layout_get_line_count(target) <= maxLines) return false;
        cutParagraphs(target, maxLines);
        return true;
    }

    /// Pango limits the lines of each paragraph rather than of the whole text: keeps the text up to
    /// the end of the paragraph holding the last allowed line and limits the height to that line,
    /// so Pango ellipsizes it; a paragraph that ends on that line gets the ellipsis appended.
    static void cutParagraphs(PangoLayout* layout, int maxLines) {
        const std::string_view text = pango_layout_get_text(layout);
        PangoLayoutIter* lines = pango_layout_get_iter(layout);
        for (int line = 1; line < maxLines; ++line) pango_layout_iter_next_line(lines);
        const PangoLayoutLine* last = pango_layout_iter_get_line_readonly(lines);
        PangoRectangle lastExtents;
        pango_layout_iter_get_line_extents(lines, nullptr, &lastExtents);
        const std::string_view rest = text.substr(last->start_index);
        const int lastLength = last->length;
        pango_layout_iter_free(lines);

        int paragraphEnd = 0;
        int nextParagraph = 0;
        pango_find_paragraph_boundary(rest.data(), static_cast<int>(rest.size()), &paragraphEnd, &nextParagraph);
        std::string kept(text.substr(0, text.size() - rest.size() + paragraphEnd));
        if (lastLength >= paragraphEnd) kept += "\u2026";
        pango_layout_set_text(layout, kept.data(), static_cast<int>(kept.size()));
        // Pango ends the text on the line after which fewer than two lines of the same height fit;
        // half a line of slack keeps that decision off the edge.
        pango_layout_set_height(layout, lastExtents.y + lastExtents.height + lastExtents.height / 2);
    }
};

PangoText::PangoText() : state_(std::make_unique<State>()) {}

PangoText::~PangoText() = default;

TextMeasurement PangoText::measure(std::string_view text, const TextRun& run) const {
    const auto& [layout, cut] = state_->layout(text, run);
    const PangoRectangle logical = logicalExtents(layout.get());
    double width = pango_units_to_double(logical.width);
    if (pango_layout_get_width(layout.get()) >= 0) width = std::min(width, std::max(*run.wrapWidth, 0.0));
    return TextMeasurement{
        .size = {width, pango_units_to_double(logical.height)},
        .lineCount = pango_layout_get_line_count(layout.get()),
        .truncated = cut || pango_layout_is_ellipsized(layout.get()),
    };
}

void PangoText::draw(cairo_t* context, const PlacedText& text, const Rect& frame, const Color& color) const {
    PangoLayout* layout = state_->layout(text.text, text.run).layout.get();
    const PangoRectangle logical = logicalExtents(layout);
    cairo_save(context);
    cairo_set_source_rgba(context, color.red, color.green, color.blue, color.opacity);
    // Right-to-left lines sit at the trailing end of the wrap width; the frame holds only the text.
    cairo_move_to(context, frame.x - pango_units_to_double(logical.x), frame.y - pango_units_to_double(logical.y));
    pango_cairo_show_layout(context, layout);
    cairo_restore(context);
}

std::vector<Rect> PangoText::lineFrames(const PlacedText& text, const Rect& frame) const {
    PangoLayout* layout = state_->layout(text.text, text.run).layout.get();
    const PangoRectangle logical = logicalExtents(layout);
    std::vector<Rect> frames;
    PangoLayoutIter* lines = pango_layout_get_iter(layout);
    do {
        PangoRectangle line;
        pango_layout_iter_get_line_extents(lines, nullptr, &line);
        frames.push_back(Rect{frame.x + pango_units_to_double(line.x - logical.x),
                              frame.y + pango_units_to_double(line.y - logical.y), pango_units_to_double(line.width),
                              pango_units_to_double(line.height)});
    } while (pango_layout_iter_next_line(lines));
    pango_layout_iter_free(lines);
    return frames;
}

}  // namespace kelda
