#include "render/SpokenSentence.hpp"

#include <deque>
#include <string_view>

namespace kelda {

namespace {

constexpr std::string_view spacedMiddleDot = " \u00B7 ";
// What is said twice is a name or a word or two. Bounds on the comparing keep a huge text, or one
// of a thousand dots, from costing more than reading it: longer parts are only compared whole, and
// past this many parts nothing is compared.
constexpr std::size_t longestRepeat = 64;
constexpr std::size_t mostComparedPieces = 16;
// U+2066 to U+2069, the isolates, are E2 81 A6 to E2 81 A9 in UTF-8.
constexpr std::string_view isolateLead = "\xE2\x81";

bool isolateAt(std::string_view text, std::size_t at) {
    if (text.compare(at, isolateLead.size(), isolateLead) != 0 || at + 2 >= text.size()) return false;
    const auto last = static_cast<unsigned char>(text[at + 2]);
    return last >= 0xA6 && last <= 0xA9;
}

/// The text without bidi isolates, copied into `kept` only when it holds one.
std::string_view withoutIsolates(std::string_view text, std::deque<std::string>& kept) {
    std::size_t at = text.find(isolateLead);
    while (at != std::string_view::npos && !isolateAt(text, at)) at = text.find(isolateLead, at + 1);
    if (at == std::string_view::npos) return text;
    std::string& copy = kept.emplace_back();
    copy.reserve(text.size());
    std::size_t from = 0;
    for (; at != std::string_view::npos; at = text.find(isolateLead, at + 1)) {
        if (!isolateAt(text, at)) continue;
        copy.append(text.substr(from, at - from));
        from = at + 3;
        at += 2;
    }
    copy.append(text.substr(from));
    return copy;
}

bool blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

/// Whether the byte can be part of a word: letters and digits, and every byte of a character past
/// ASCII, which is taken as a letter rather than cut in two.
bool wordByte(char byte) {
    const auto value = static_cast<unsigned char>(byte);
    return value >= 0x80 || (value >= '0' && value <= '9') || (value >= 'A' && value <= 'Z') ||
           (value >= 'a' && value <= 'z');
}

/// Whether `whole` says `words` as whole words somewhere.
bool saysWords(std::string_view whole, std::string_view words) {
    for (std::size_t at = whole.find(words); at != std::string_view::npos; at = whole.find(words, at + 1)) {
        const std::size_t end = at + words.size();
        const bool startsWord = at == 0 || !wordByte(whole[at - 1]) || !wordByte(words.front());
        const bool endsWord = end == whole.size() || !wordByte(whole[end]) || !wordByte(words.back());
        if (startsWord && endsWord) return true;
    }
    return false;
}

bool endsSentence(std::string_view text) { return text.ends_with('.') || text.ends_with('!') || text.ends_with('?'); }

}  // namespace

std::string spokenSentence(const std::vector<std::string>& parts) {
    std::deque<std::string> cleaned;
    std::vector<std::string_view> pieces;
    std::size_t length = 0;
    for (const std::string& part : parts) {
        const std::string_view text = withoutIsolates(part, cleaned);
        length += text.size();
        for (std::size_t start = 0;;) {
            const std::size_t dot = text.find(spacedMiddleDot, start);
            const std::string_view piece = text.substr(start, dot == std::string_view::npos ? dot : dot - start);
            if (!blank(piece)) pieces.push_back(piece);
            if (dot == std::string_view::npos) break;
            start = dot + spacedMiddleDot.size();
        }
    }
    const bool compared = pieces.size() <= mostComparedPieces;
    std::string sentence;
    sentence.reserve(length + 2 * pieces.size());
    for (std::size_t index = 0; index < pieces.size(); ++index) {
        const std::string_view piece = pieces[index];
        // Of two the same, the first is said; of one inside another, the other.
        const auto saysIt = [&](std::size_t other) {
            if (other == index) return false;
            if (pieces[other] == piece) return other < index;
            return piece.size() <= longestRepeat && saysWords(pieces[other], piece);
        };
        bool saidElsewhere = false;
        for (std::size_t other = 0; compared && !saidElsewhere && other < pieces.size(); ++other) {
            saidElsewhere = saysIt(other);
        }
        if (saidElsewhere) continue;
        if (!sentence.empty()) sentence += endsSentence(sentence) ? " " : ", ";
        sentence += piece;
    }
    return sentence;
}

}  // namespace kelda
