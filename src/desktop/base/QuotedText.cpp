#include "desktop/base/QuotedText.hpp"

#include <glib.h>

#include <cstdio>

namespace kelda {

std::string quotedText(std::string_view text, std::size_t limit) {
    std::string quoted;
    std::size_t characters = 0;
    const auto escape = [&](unsigned char byte) {
        char buffer[5];
        std::snprintf(buffer, sizeof buffer, "\\x%02X", byte);
        quoted += buffer;
    };
    for (std::size_t at = 0; at < text.size(); ++characters) {
        if (characters == limit) return quoted + "…";
        const gunichar character = g_utf8_get_char_validated(text.data() + at, static_cast<gssize>(text.size() - at));
        if (character == static_cast<gunichar>(-1) || character == static_cast<gunichar>(-2)) {
            escape(static_cast<unsigned char>(text[at++]));
            continue;
        }
        const std::size_t length = static_cast<std::size_t>(g_utf8_skip[static_cast<unsigned char>(text[at])]);
        if (g_unichar_iscntrl(character) && character < 0x80) {
            escape(static_cast<unsigned char>(text[at]));
        } else {
            quoted.append(text.substr(at, length));
        }
        at += length;
    }
    return quoted;
}

}  // namespace kelda
