/*
 * Parses text with uriparser and keeps a copy of it along with its scheme.
 */
#include "platform/Url.hpp"

#include <uriparser/Uri.h>

namespace kelda {

std::optional<Url> Url::parse(std::string_view text) {
    UriUriA uri;
    const char* errorPosition = nullptr;
    // An empty view may hold a null pointer, so the parser gets a real empty string instead.
    const char* first = text.empty() ? "" : text.data();
    if (uriParseSingleUriExA(&uri, first, first + text.size(), &errorPosition) != URI_SUCCESS) {
        return std::nullopt;
    }
    std::optional<std::string> scheme;
    if (uri.scheme.first != nullptr) {
        scheme.emplace(uri.scheme.first, uri.scheme.afterLast);
    }
    uriFreeUriMembersA(&uri);
    return Url(std::string(text), std::move(scheme));
}

}  // namespace kelda
