#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelda {

/// A URL that parsed under the generic syntax of RFC 3986; only `parse` makes one.
class Url {
public:
    /// The URL of `text`, or nothing when it is not a URI reference.
    static std::optional<Url> parse(std::string_view text);

    const std::string& text() const { return text_; }

    /// The scheme as written, or nothing for a relative reference.
    const std::optional<std::string>& scheme() const { return scheme_; }

    bool operator==(const Url&) const = default;

private:
    Url(std::string text, std::optional<std::string> scheme) : text_(std::move(text)), scheme_(std::move(scheme)) {}

    std::string text_;
    std::optional<std::string> scheme_;
};

}  // namespace kelda
