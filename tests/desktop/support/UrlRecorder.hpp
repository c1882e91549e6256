#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kelda::testing {

/// A stand-in for the applications URLs open in, made the default for some URL schemes through the
/// XDG folders a test gives the programs it starts; it records each call's arguments.
class UrlRecorder {
public:
    /// Registers the recorder for `schemes` (such as "kelda", "https") with a `.desktop` file in
    /// `dataHome/applications` and `configHome/mimeapps.list`; calls are recorded in `records`.
    UrlRecorder(const std::filesystem::path& dataHome, const std::filesystem::path& configHome,
                std::filesystem::path records, const std::vector<std::string>& schemes);

    /// The arguments of a call not returned before, waiting up to `timeout` for one.
    std::optional<std::vector<std::string>> waitForNewCall(std::chrono::milliseconds timeout);
    /// How many calls were recorded so far.
    std::size_t callCount() const;

private:
    std::filesystem::path records_;
    std::set<std::filesystem::path> seen_;
};

}  // namespace kelda::testing
