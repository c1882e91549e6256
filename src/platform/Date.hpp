#pragma once

#include <compare>

namespace kelda {

/// An instant of the system clock, as seconds since 1970-01-01 00:00 UTC.
struct Date {
    double secondsSince1970 = 0;

    auto operator<=>(const Date&) const = default;

    /// The instant `seconds` later.
    Date addingTimeInterval(double seconds) const { return Date{secondsSince1970 + seconds}; }
};

}  // namespace kelda
