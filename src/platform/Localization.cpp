#include "platform/Localization.hpp"

#include <boost/locale/gnu_gettext.hpp>
#include <boost/locale/message.hpp>

#include <cstdlib>
#include <locale>
#include <optional>
#include <vector>

#include "platform/BundleResources.hpp"

namespace kelda {

namespace {

constexpr const char* textDomain = "kelda-widgets";

using Catalogue = boost::locale::message_format<char>;

/// The catalogues of the user's languages, most wanted first, each held by a locale as facets are;
/// none until the language is adopted.
std::vector<std::locale>& userCatalogues() {
    static std::vector<std::locale> catalogues;
    return catalogues;
}

std::string_view environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? "" : value;
}

/// The user's languages in order of preference: LANGUAGE's list, else the message locale (LC_ALL,
/// LC_MESSAGES, LANG). Unlike gettext, which takes LANGUAGE only under a locale other than C (and,
/// from glibc 2.39 on, C.UTF-8), the list counts whatever the locale, so that `LANGUAGE=de` speaks
/// German also in a bare environment or on a machine with no locales generated.
std::vector<std::string> userLanguages() {
    std::vector<std::string> languages;
    for (std::string_view list = environmentValue("LANGUAGE"); !list.empty();) {
        const std::size_t colon = list.find(':');
        if (colon != 0) languages.emplace_back(list.substr(0, colon));
        list.remove_prefix(colon == std::string_view::npos ? list.size() : colon + 1);
    }
    if (!languages.empty()) return languages;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const std::string_view locale = environmentValue(name); !locale.empty()) return {std::string(locale)};
    }
    return languages;
}

/// The catalogue of `language`, a locale name such as "de", "de_AT" or "de_DE.UTF-8@euro", found as
/// gettext finds it (de_AT, then de); nothing for C and POSIX, whose texts are the keys.
std::optional<std::locale> catalogueFor(std::string_view language, const std::string& folder) {
    std::string_view rest = language;
    boost::locale::gnu_gettext::messages_info info;
    if (const std::size_t at = rest.find('@'); at != std::string_view::npos) {
        info.variant = rest.substr(at + 1);
        rest = rest.substr(0, at);
    }
    rest = rest.substr(0, rest.find('.'));
    const std::size_t underscore = rest.find('_');
    info.language = rest.substr(0, underscore);
    if (underscore != std::string_view::npos) info.country = rest.substr(underscore + 1);
    if (info.language.empty() || info.language == "C" || info.language == "POSIX") return std::nullopt;
    info.encoding = "UTF-8";
    info.paths = {folder};
    info.domains = {boost::locale::gnu_gettext::messages_info::domain(textDomain)};
    try {
        return std::locale(std::locale::classic(), boost::locale::gnu_gettext::create_messages_facet<char>(info));
    } catch (const std::exception&) {
        return std::nullopt;  // a catalogue that cannot be read is no translation
    }
}

std::string translation(std::string_view key) {
    // A catalogue answers the empty key with its header.
    if (key.empty()) return {};
    const std::string terminated(key);
    for (const std::locale& catalogue : userCatalogues()) {
        if (const char* found = std::use_facet<Catalogue>(catalogue).get(0, nullptr, terminated.c_str())) return found;
    }
    return terminated;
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
    // The program's locale stays "C", so that decoding and every number it writes read the same under
    // any locale: the catalogues are chosen from the environment rather than through setlocale.
    std::vector<std::locale> catalogues;
    if (const std::optional<std::filesystem::path> folder = messageCatalogueDirectory()) {
        for (const std::string& language : userLanguages()) {
            if (auto catalogue = catalogueFor(language, folder->string())) catalogues.push_back(std::move(*catalogue));
        }
    }
    userCatalogues() = std::move(catalogues);
}

}  // namespace kelda
