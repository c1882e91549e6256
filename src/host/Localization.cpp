#include "host/Localization.hpp"

#include <libintl.h>

#include <clocale>
#include <mutex>

#include "host/BundleResources.hpp"

namespace kelda {

namespace {

constexpr const char* textDomain = "kelda-widgets";

/// Points gettext at the installed or bundled catalogues, in UTF-8 whatever the character locale.
void bindTextDomain() {
    static std::once_flag bound;
    std::call_once(bound, [] {
        const std::string catalogues = messageCatalogueDirectory().string();
        bindtextdomain(textDomain, catalogues.c_str());
        bind_textdomain_codeset(textDomain, "UTF-8");
    });
}

std::string translation(std::string_view key) {
    // gettext answers the empty key with the catalogue's header.
    if (key.empty()) return {};
    bindTextDomain();
    const std::string terminated(key);
    return dgettext(textDomain, terminated.c_str());
}

}  // namespace

std::string localizedString(std::string_view key, std::span<const std::int64_t> arguments) {
    static constexpr std::string_view placeholder = "%lld";
    const std::string translated = translation(key);
    std::string_view rest = translated;
    std::string shown;
    shown.reserve(rest.size());
    std::size_t next = 0;
    for (std::size_t at = rest.find(placeholder); at != std::string_view::npos && next < arguments.size();
         at = rest.find(placeholder)) {
        shown.append(rest.substr(0, at));
        // std::to_string ignores the locale, so numbers never pick up separators.
        shown.append(std::to_string(arguments[next++]));
        rest.remove_prefix(at + placeholder.size());
    }
    shown.append(rest);
    return shown;
}

void adoptUserLanguage() {
    // Only the message category follows the user: numbers and character classes stay "C", so
    // decoding and every number the program writes read the same under any locale.
    const char* messages = std::setlocale(LC_MESSAGES, "");
    const std::string_view resolved = messages == nullptr ? "C" : messages;
    // gettext ignores LANGUAGE under the "C" locale; C.UTF-8 lets it choose.
    if (resolved == "C" || resolved == "POSIX") std::setlocale(LC_MESSAGES, "C.UTF-8");
}

}  // namespace kelda
