#include "render/ShownText.hpp"

#include "platform/Localization.hpp"

namespace kelda {

std::string shownText(const node::Text& text) {
    return text.verbatim ? text.content : localizedString(text.content, text.arguments);
}

}  // namespace kelda
