// The host keeps answering a person while it reads a large snapshot on its loader's thread: a
// right-click opens the widget's menu before the read is over.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "desktop/support/DesktopInput.hpp"
#include "desktop/support/HostSession.hpp"
#include "support/Sanitizers.hpp"

namespace kelda {
namespace {

using namespace testing;
using namespace std::chrono_literals;

/// A snapshot of `count` to-dos, each title with an escape, which the decoder takes longest over:
/// large enough that reading it outlasts opening a menu many times over.
std::string largeSnapshot(int count) {
    std::string json = R"({"version":1,"written_at":1765000000,"signed_in":true,"glance":{"todos":{"count":)" +
                       std::to_string(count) + R"(,"overdue":1,"items":[)";
    for (int index = 0; index < count; ++index) {
        if (index > 0) json += ',';
        json += R"({"title":"Call the lab about the caf\u00e9 invoice )" + std::to_string(index) +
                R"(","time":"10:30","overdue":false,"href":"/todos/)" + std::to_string(index) + "\"}";
    }
    return json + "]}}}";
}

// A sanitizer makes every allocation many times slower, the read as much as taking it down at the
// end: a tenth of the to-dos still outlasts the menu there, and ends within SIGTERM's grace.
constexpr int largeCount = underSanitizer ? 200'000 : 2'000'000;

bool startsRead(const std::string& line) { return line.ends_with(" read snapshot"); }
bool endsRead(const std::string& line) { return line.ends_with(" load todos-medium snapshot"); }

TEST(HostLoading, TheMenuOpensWhileALargeSnapshotIsRead) {
    HostSession session;
    session.writeHostSettings({{"todos", "medium", "top-left", 36, 40}});
    session.replaceSnapshot(fixture("glance-morning.json"));
    ChildProcess& host = session.startHost({"--verbose", "--scheme", "light"});
    const auto todos = session.waitForWindow({"todos", "medium"});
    ASSERT_TRUE(todos);
    ASSERT_TRUE(host.errors().waitFor(endsRead, 0, 30s)) << "the first snapshot never came";

    const std::size_t before = host.errors().count();
    session.replaceSnapshot(largeSnapshot(largeCount));
    ASSERT_TRUE(host.errors().waitFor(startsRead, before, 30s)) << "the large snapshot was never read";
    xdotool(session.display(), {"mousemove", "--sync", std::to_string(todos->geometry.x + 80),
                                std::to_string(todos->geometry.y + 80), "click", "3"});
    ASSERT_TRUE(session.waitForMenu()) << "no menu opened";

    const auto lines = host.errors().lines();
    EXPECT_TRUE(std::none_of(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end(), endsRead))
        << "the read was over before the menu opened, so this shows nothing";
    EXPECT_TRUE(host.errors().waitFor(endsRead, before, 60s)) << "the large snapshot never came";
}

}  // namespace
}  // namespace kelda
