#include "model/KeyConversion.hpp"

#include <unicode/ucasemap.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace kelda {

namespace {

enum class WordCase { lower, title };

bool isAscii(std::string_view word) {
    return std::all_of(word.begin(), word.end(), [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

char asciiLower(char byte) { return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte; }

char asciiUpper(char byte) { return byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 'a' + 'A') : byte; }

/// Root-locale case mapping whose titles change exactly the first code point and lower the rest.
/// One per thread, because title-casing may modify the map.
UCaseMap* rootCaseMap() {
    struct Close {
        void operator()(UCaseMap* map) const { ucasemap_close(map); }
    };
    thread_local const std::unique_ptr<UCaseMap, Close> map([] {
        UErrorCode status = U_ZERO_ERROR;
        UCaseMap* opened = ucasemap_open("", U_TITLECASE_WHOLE_STRING | U_TITLECASE_NO_BREAK_ADJUSTMENT, &status);
        if (U_FAILURE(status)) {
            ucasemap_close(opened);
            return static_cast<UCaseMap*>(nullptr);
        }
        return opened;
    }());
    return map.get();
}

/// Appends `word` with full Unicode case mappings, or as it is when they are unavailable.
void appendUnicodeWord(std::string& out, std::string_view word, WordCase wordCase) {
    UCaseMap* map = rootCaseMap();
    const auto caseMap = [&](char* destination, std::int32_t capacity, UErrorCode& status) {
        const auto length = static_cast<std::int32_t>(word.size());
        return wordCase == WordCase::lower
                   ? ucasemap_utf8ToLower(map, destination, capacity, word.data(), length, &status)
                   : ucasemap_utf8ToTitle(map, destination, capacity, word.data(), length, &status);
    };
    const std::size_t start = out.size();
    UErrorCode status = U_ZERO_ERROR;
    if (map != nullptr) {
        const std::int32_t length = caseMap(nullptr, 0, status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            status = U_ZERO_ERROR;
            out.resize(start + static_cast<std::size_t>(length));
            caseMap(out.data() + start, length, status);
        }
    }
    if (map == nullptr || U_FAILURE(status)) {
        out.resize(start);
        out.append(word);
    }
}

void appendWord(std::string& out, std::string_view word, WordCase wordCase) {
    if (!isAscii(word)) return appendUnicodeWord(out, word, wordCase);
    for (std::size_t index = 0; index < word.size(); ++index) {
        out += index == 0 && wordCase == WordCase::title ? asciiUpper(word[index]) : asciiLower(word[index]);
    }
}

}  // namespace

std::string_view convertFromSnakeCase(std::string_view key, std::string& buffer) {
    // Most keys hold no underscore at all; a plain loop decides that faster than a library search.
    if (std::none_of(key.begin(), key.end(), [](char byte) { return byte == '_'; })) return key;
    const std::size_t first = key.find_first_not_of('_');
    if (first == std::string_view::npos) return key;
    const std::size_t end = key.find_last_not_of('_') + 1;
    const std::string_view words = key.substr(first, end - first);
    if (words.find('_') == std::string_view::npos) return key;

    buffer.assign(key.substr(0, first));
    for (std::size_t position = 0; position < words.size();) {
        const std::size_t stop = std::min(words.find('_', position), words.size());
        appendWord(buffer, words.substr(position, stop - position), position == 0 ? WordCase::lower : WordCase::title);
        position = std::min(words.find_first_not_of('_', stop), words.size());
    }
    buffer.append(key.substr(end));
    return buffer;
}

}  // namespace kelda
