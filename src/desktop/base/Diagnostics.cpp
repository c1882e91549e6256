#include "desktop/base/Diagnostics.hpp"

#include <glib.h>

#include <cstdio>
#include <ostream>
#include <string>

namespace kelda {

namespace {

Diagnostics processChannel;

}  // namespace

void Diagnostics::tell(std::string_view what) const { write("kelda-widgets: ", what); }

void Diagnostics::line(std::string_view event) const {
    if (!verbose_) return;
    char time[32];
    std::snprintf(time, sizeof time, "%.6f ", static_cast<double>(g_get_monotonic_time()) / G_USEC_PER_SEC);
    write(time, event);
}

void Diagnostics::write(std::string_view lead, std::string_view text) const {
    if (!stream_) return;
    std::string whole;
    whole.reserve(lead.size() + text.size() + 1);
    whole.append(lead).append(text).push_back('\n');
    stream_->write(whole.data(), static_cast<std::streamsize>(whole.size()));
    stream_->flush();
}

Diagnostics processDiagnostics() { return processChannel; }

void setProcessDiagnostics(Diagnostics diagnostics) { processChannel = diagnostics; }

}  // namespace kelda
