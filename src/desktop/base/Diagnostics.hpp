#pragma once

#include <iosfwd>
#include <string_view>

namespace kelda {

/// Where the host tells what it has to say, on the one stream it was given at its start: faults
/// and what a person should know of, each one line led by "kelda-widgets: ", and with `--verbose`
/// one line per event led by a monotonic time in seconds, so that loads and frames can be timed
/// against each other and against other programs. A small value, copied where it is needed.
class Diagnostics {
public:
    /// Tells nothing anywhere.
    Diagnostics() = default;
    Diagnostics(std::ostream& stream, bool verbose) : stream_(&stream), verbose_(verbose) {}

    /// One line led by "kelda-widgets: ".
    void tell(std::string_view what) const;
    /// With `--verbose`, the line of one event.
    void line(std::string_view event) const;

private:
    /// Writes `text` and its line's end in one go, so that lines from two threads never mix.
    void write(std::string_view lead, std::string_view text) const;

    std::ostream* stream_ = nullptr;
    bool verbose_ = false;
};

/// The channel of the running host, for what GLib, GIO and Xlib call back without data of its own
/// (a launched link handler ending, a broken display connection); nowhere until the host sets it.
Diagnostics processDiagnostics();
void setProcessDiagnostics(Diagnostics diagnostics);

}  // namespace kelda
