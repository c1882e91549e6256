#pragma once

#include "platform/Date.hpp"

namespace kelda {

/// Where "now" comes from; injected so tools and tests can fix the time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual Date now() const = 0;
};

/// The real wall clock.
class SystemClock final : public Clock {
public:
    Date now() const override;
};

/// A clock that always reads the same instant.
class FixedClock final : public Clock {
public:
    explicit FixedClock(Date date) : date_(date) {}
    Date now() const override { return date_; }

private:
    Date date_;
};

/// The process's wall clock, shared by everyone who does not inject another.
const Clock& systemClock();

}  // namespace kelda
