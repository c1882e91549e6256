#include "chrome/Header.hpp"

#include <unicode/ucasemap.h>

#include <memory>

#include "chrome/Seal.hpp"
#include "style/Palette.hpp"

namespace kelda {

namespace {

View badge(std::int64_t count) {
    // One line whatever the count: wrapped, a long one would stand taller than the header row.
    return localizedText("%lld", {count})
        .font(Font{11, FontWeight::bold})
        .lineLimit(1)
        .padding(EdgeSet::horizontal(), 6)
        .padding(EdgeSet::vertical(), 1)
        .background(fill(Shape::capsule(), Palette::coral()), Alignment::center())
        .foregroundStyle(Palette::coralInk());
}

}  // namespace

std::string uppercasedTitle(std::string_view text) {
    // The root locale's case map on UTF-8 as it stands: ICU's Locale objects would be built for it
    // otherwise, which costs every drawing process half a megabyte.
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UCaseMap, decltype(&ucasemap_close)> rootCaseMap(ucasemap_open("", 0, &status),
                                                                           &ucasemap_close);
    const auto toUpper = [&](std::string& upper) {
        return ucasemap_utf8ToUpper(rootCaseMap.get(), upper.data(), static_cast<std::int32_t>(upper.size()),
                                    text.data(), static_cast<std::int32_t>(text.size()), &status);
    };
    std::string upper(text.size() + 8, '\0');  // ß → SS and its kind lengthen a title by a few bytes
    std::int32_t length = toUpper(upper);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        upper.resize(static_cast<std::size_t>(length));
        length = toUpper(upper);
    }
    if (U_FAILURE(status)) return std::string(text);
    upper.resize(static_cast<std::size_t>(length));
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
