/*
 * Checks how text becomes a list of monitor names, how such a list picks one of the monitors
 * present, and which name a monitor is given in return. A name holds either an index counted from
 * zero or a text, matched against a connector, a model, or make and model together. Parsed lists
 * are also written out and parsed again, so both directions must agree.
 */
#include "desktop/placement/MonitorNames.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kelda {
namespace {

using Names = std::vector<MonitorName>;

// A docked laptop: its own panel, then two screens by their connectors.
const std::vector<MonitorIdentity> docked = {
    {.connector = "eDP-1", .make = "BOE", .model = "0x0BCA"},
    {.connector = "HDMI-A-1", .make = "Dell Inc.", .model = "DELL U2720Q"},
    {.connector = "DP-2", .make = "Goldstar Company Ltd", .model = "LG HDR 4K"},
};

TEST(MonitorNames, ReadsAnIndexANameOrAListOfThem) {
    struct Case {
        const char* text;
        std::optional<Names> names;
    };
    // Spaces around an entry are dropped and those inside it kept. One empty entry refuses the
    // whole list, and 2147483648, one past the largest 32-bit `int`, is refused rather than kept
    // as a text.
    const Case cases[] = {
        {"1", Names{1}},
        {"HDMI-A-1", Names{"HDMI-A-1"}},
        {" HDMI-A-1 , Dell Inc. DELL U2720Q,0 ", Names{"HDMI-A-1", "Dell Inc. DELL U2720Q", 0}},
        {"", std::nullopt},
        {"HDMI-A-1,", std::nullopt},
        {"HDMI-A-1,,DP-2", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {"1.5", std::nullopt},
        {"2147483648", std::nullopt},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.text);
        EXPECT_EQ(parseMonitorNames(each.text), each.names);
        if (each.names) {
            EXPECT_EQ(parseMonitorNames(monitorNamesText(*each.names)), each.names) << "written back";
        }
    }
}

TEST(MonitorNames, TheFirstPresentWins) {
    struct Case {
        const char* what;
        Names names;
        std::optional<std::size_t> monitor;
    };
    const Case cases[] = {
        {"an index", {2}, 2},
        {"an index past the monitors", {3}, std::nullopt},
        {"a connector", {"DP-2"}, 2},
        {"a connector in other case", {"hdmi-a-1"}, 1},
        {"a make and model", {"Dell Inc. DELL U2720Q"}, 1},
        {"a model", {"LG HDR 4K"}, 2},
        {"a make alone names none", {"Dell Inc."}, std::nullopt},
        {"an absent connector, then a present one", {"HDMI-A-2", "DP-2"}, 2},
        {"an absent connector, then an index", {"DP-3", 0}, 0},
        {"the list's order, not the monitors'", {"DP-2", "eDP-1"}, 2},
        {"none present", {"DP-3", "VGA-1", 7}, std::nullopt},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        // For `DP-3` then 0, no connector matches the first name, so the second decides and gives
        // monitor 0.
        EXPECT_EQ(namedMonitor(each.names, docked), each.monitor);
    }
}

TEST(MonitorNames, AMonitorIsNamedByItsConnectorWhereThatNamesItAlone) {
    EXPECT_EQ(nameOfMonitor(docked, 1), MonitorName{"HDMI-A-1"});
    // The index stands in where a connector is missing, is shared by two monitors, or, like "0",
    // would be read back as an index.
    const std::vector<MonitorIdentity> unnamed = {{}, {.make = "Dell Inc.", .model = "DELL U2720Q"}};
    EXPECT_EQ(nameOfMonitor(unnamed, 1), MonitorName{1});
    const std::vector<MonitorIdentity> twins = {{.connector = "screen"}, {.connector = "screen"}};
    EXPECT_EQ(nameOfMonitor(twins, 1), MonitorName{1});
    const std::vector<MonitorIdentity> numbered = {{.connector = "0"}, {.connector = "1"}};
    EXPECT_EQ(nameOfMonitor(numbered, 0), MonitorName{0});
}

}  // namespace
}  // namespace kelda
