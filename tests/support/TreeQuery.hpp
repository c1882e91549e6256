#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/View.hpp"

namespace kelda::testing {

/// A text as shown, with the modifiers that reach it from its nearest enclosing views.
struct StyledText {
    std::string text;
    bool verbatim = false;
    std::optional<Font> font;
    std::optional<Color> color;
    std::optional<int> lineLimit;
    std::optional<double> minimumScaleFactor;
    std::optional<double> tracking;
};

/// A link with the texts of its label.
struct LinkTarget {
    std::string url;
    std::vector<std::string> texts;
};

/// Every text in the tree in reading order, with its effective style.
std::vector<StyledText> styledTexts(const View& root);

/// Every text in the tree in reading order, as shown.
std::vector<std::string> texts(const View& root);

/// The first text that reads exactly `text`.
std::optional<StyledText> findText(const View& root, std::string_view text);

/// The URL the host opens for a click outside any link, if the tree sets one.
std::optional<std::string> widgetUrl(const View& root);

/// Every link in reading order.
std::vector<LinkTarget> links(const View& root);

/// Every node of one kind, in reading order.
template <class Kind>
std::vector<const Kind*> nodesOf(const View& root) {
    std::vector<const Kind*> found;
    if (const Kind* node = root.as<Kind>()) found.push_back(node);
    for (const View& child : root.children()) {
        for (const Kind* node : nodesOf<Kind>(child)) found.push_back(node);
    }
    return found;
}

}  // namespace kelda::testing
