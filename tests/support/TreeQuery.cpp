#include "support/TreeQuery.hpp"

#include "platform/Localization.hpp"

namespace kelda::testing {

namespace {

void collect(const View& view, StyledText style, std::vector<StyledText>& found) {
    // Walking down from the root, a modifier nearer the text overrides one further out.
    if (const auto* font = view.as<node::FontModifier>()) style.font = font->font;
    if (const auto* color = view.as<node::ForegroundStyle>()) style.color = color->color;
    if (const auto* limit = view.as<node::LineLimit>()) style.lineLimit = limit->lines;
    if (const auto* scale = view.as<node::MinimumScaleFactor>()) style.minimumScaleFactor = scale->factor;
    if (const auto* tracking = view.as<node::Tracking>()) style.tracking = tracking->amount;
    if (const auto* text = view.as<node::Text>()) {
        style.text = text->verbatim ? text->content : localizedString(text->content, text->arguments);
        style.verbatim = text->verbatim;
        found.push_back(style);
    }
    for (const View& child : view.children()) collect(child, style, found);
}

}  // namespace

std::vector<StyledText> styledTexts(const View& root) {
    std::vector<StyledText> found;
    collect(root, StyledText{}, found);
    return found;
}

std::vector<std::string> texts(const View& root) {
    std::vector<std::string> shown;
    for (const StyledText& text : styledTexts(root)) shown.push_back(text.text);
    return shown;
}

std::optional<StyledText> findText(const View& root, std::string_view text) {
    for (const StyledText& candidate : styledTexts(root)) {
        if (candidate.text == text) return candidate;
    }
    return std::nullopt;
}

std::optional<std::string> widgetUrl(const View& root) {
    const auto urls = nodesOf<node::WidgetUrl>(root);
    if (urls.empty()) return std::nullopt;
    return urls.front()->url.text();
}

std::vector<LinkTarget> links(const View& root) {
    std::vector<LinkTarget> found;
    if (const auto* link = root.as<node::Link>()) {
        found.push_back({link->destination.text(), texts(root)});
        return found;
    }
    for (const View& child : root.children()) {
        for (LinkTarget& target : links(child)) found.push_back(std::move(target));
    }
    return found;
}

}  // namespace kelda::testing
