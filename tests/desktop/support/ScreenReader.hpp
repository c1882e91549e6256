#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/ChildProcess.hpp"

namespace kelda::testing {

/// Orca, the screen reader, on a test's desktop, headless: speech-dispatcher of its own with its
/// dummy module for a voice and libao's null driver for a sound card (nothing is played),
/// preferences in a folder of its own, and its debug transcript, from which what it would speak is
/// read.
class ScreenReader {
public:
    /// Whether Orca is installed, to be started at all.
    static bool installed();

    /// Starts speech-dispatcher and Orca with `environment` (a session with an accessibility bus)
    /// and its files in `folder`, and waits until Orca says it is on and listens.
    ScreenReader(const std::map<std::string, std::string>& environment, const std::filesystem::path& folder);
    ~ScreenReader();
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    /// Everything Orca would have spoken so far, one utterance an entry, as its transcript gives it.
    std::vector<std::string> spoken() const;
    /// How many utterances there are so far: where to look from for what comes next.
    std::size_t mark() const { return spoken().size(); }
    /// The first utterance at index `from` or later that `matches`, waiting up to `timeout` for it.
    std::optional<std::string> waitFor(const std::function<bool(const std::string&)>& matches, std::size_t from,
                                       std::chrono::milliseconds timeout = std::chrono::seconds(15)) const;
    /// The utterances from `from` on, one line each, for a failure message.
    std::string spokenSince(std::size_t from) const;

private:
    std::filesystem::path transcript_;
    std::optional<ChildProcess> speech_;
    std::optional<ChildProcess> orca_;
};

/// The text of a transcript line of Orca's "SPEECH OUTPUT: 'text'…", with what it appends after the
/// text (voice settings) left off; none for any other line. Orca 43 and 48 write it alike.
std::optional<std::string> spokenText(const std::string& line);

}  // namespace kelda::testing
