#include "chrome/Header.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "chrome/Seal.hpp"
#include "style/Palette.hpp"

namespace kelda {

namespace {

View badge(std::int64_t count) {
    return localizedText("%lld", {count})
        .font(Font{11, FontWeight::bold})
        .padding(EdgeSet::horizontal(), 6)
        .padding(EdgeSet::vertical(), 1)
        .background(fill(Shape::capsule(), Palette::coral()), Alignment::center())
        .foregroundStyle(Palette::coralInk());
}

}  // namespace

std::string uppercasedTitle(std::string_view text) {
    std::string upper;
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())))
        .toUpper(icu::Locale::getRoot())
        .toUTF8String(upper);
    return upper;
}

View header(std::string_view title, std::optional<std::int64_t> count, ColorScheme scheme) {
    const bool hasBadge = count && *count > 0;
    return hstack(VerticalAlignment::center, 6,
                  {
                      seal(16),
                      verbatimText(uppercasedTitle(title))
                          .font(Font{10, FontWeight::bold})
                          .tracking(1.1)
                          .foregroundStyle(Palette::muted(scheme))
                          .lineLimit(1),
                      spacer(0),
                      hasBadge ? badge(*count) : empty(),
                  });
}

}  // namespace kelda
