#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/ToolRun.hpp"
#include "kelda/BuildSettings.hpp"
#include "support/ScopedEnvironment.hpp"
#include "support/TemporaryDirectory.hpp"

namespace kelda {
namespace {

using ::testing::HasSubstr;
using testing::Outcome;
using testing::run;

TEST(ToolInstall, VersionIsTheProjects) {
    const Outcome outcome = run({"--version"});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.out, "kelda-widgets " + std::string(projectVersion) + "\n");
    EXPECT_THAT(std::string(projectVersion), ::testing::MatchesRegex("[0-9]+\\.[0-9]+\\.[0-9]+"));
}

TEST(ToolInstall, HostAutostartConfiguresAndExits) {
    const testing::TemporaryDirectory config("kelda-tool-autostart");
    testing::ScopedEnvironment environment;
    environment.set("XDG_CONFIG_HOME", config.path().string());
    const std::filesystem::path entry = config.path() / "autostart" / "app.kelda.desktop.Widgets.desktop";

    const Outcome on = run({"host", "--autostart", "on"});
    ASSERT_EQ(on.exitCode, 0) << on.err;
    EXPECT_THAT(on.out, HasSubstr(entry.string()));
    EXPECT_TRUE(std::filesystem::is_regular_file(entry));

    const Outcome off = run({"host", "--autostart", "off"});
    ASSERT_EQ(off.exitCode, 0) << off.err;
    EXPECT_THAT(off.out, HasSubstr(entry.string()));
    EXPECT_FALSE(std::filesystem::exists(entry));

    // The entry starts the host with host.ini's settings, so the host's other options have no place here.
    const std::vector<std::vector<std::string>> misuses = {{"host", "--autostart", "maybe"},
                                                           {"host", "--autostart"},
                                                           {"host", "--autostart", "on", "--config", "x.ini"},
                                                           {"host", "--autostart", "on", "--scheme", "dark"},
                                                           {"host", "--verbose", "--autostart", "off"}};
    for (const auto& arguments : misuses) {
        SCOPED_TRACE(arguments.back());
        EXPECT_EQ(run(arguments).exitCode, 2);
    }
    EXPECT_FALSE(std::filesystem::exists(entry));
}

/// The manual's text as it reads, font changes dropped and escaped hyphens plain.
std::string manualText() {
    std::ifstream file(KELDA_MANUAL);
    std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    text = std::regex_replace(text, std::regex(R"(\\f[BIRP])"), "");
    return std::regex_replace(text, std::regex(R"(\\-)"), "-");
}

/// The manual's entries (a `.TP` heading and its paragraph) whose heading starts with `word`.
std::string entriesHeaded(const std::string& manual, const std::string& word) {
    std::string found;
    const std::regex heading("\n\\.TP\n(\\.B[IR]? )?" + word + "[ \n]");
    for (auto at = std::sregex_iterator(manual.begin(), manual.end(), heading); at != std::sregex_iterator(); ++at) {
        const std::size_t start = static_cast<std::size_t>(at->position());
        const std::size_t end = manual.find("\n.TP\n", start + 1);
        found += manual.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
    return found;
}

/// The option names (`--name`, `-o`) a command's --help lists, --help itself left out.
std::set<std::string> optionsInHelp(const std::string& help) {
    std::set<std::string> options;
    const std::regex option(R"(^  (-\w,)?(--[\w-]+))");
    std::istringstream lines(help.substr(help.find("Options:")));
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (!std::regex_search(line, match, option) || match[2] == "--help") continue;
        if (match[1].matched) options.insert(match[1].str().substr(0, 2));
        options.insert(match[2]);
    }
    return options;
}

TEST(Manual, DescribesEveryCommandAndOptionOfTheProgram) {
    const std::string manual = manualText();
    ASSERT_FALSE(manual.empty()) << KELDA_MANUAL;
    const std::string help = run({"--help"}).out;

    const std::string globalOptions = manual.substr(manual.find("\n.SH OPTIONS"));
    for (const std::string& option : optionsInHelp(help)) {
        SCOPED_TRACE(option);
        EXPECT_THAT(globalOptions.substr(0, globalOptions.find("\n.SH", 1)), HasSubstr(option));
    }

    std::istringstream lines(help.substr(help.find("Subcommands:")));
    std::vector<std::string> commands;
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_search(line, match, std::regex(R"(^  (\w[\w-]*) )"))) commands.push_back(match[1]);
    }
    ASSERT_THAT(commands, ::testing::Contains("host"));
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        const std::string entries = entriesHeaded(manual, command);
        EXPECT_FALSE(entries.empty());
        for (const std::string& option : optionsInHelp(run({command, "--help"}).out)) {
            SCOPED_TRACE(option);
            EXPECT_THAT(entries, HasSubstr(option));
        }
    }
}

TEST(Manual, NamesEveryEnvironmentVariableTheProgramReads) {
    const std::string manual = manualText();
    const std::size_t start = manual.find("\n.SH ENVIRONMENT");
    ASSERT_NE(start, std::string::npos);
    const std::string environment = manual.substr(start, manual.find("\n.SH", start + 1) - start);
    const std::regex read(R"re((getenv|environmentPath)\("([A-Z_]+)"\))re");
    const std::filesystem::path sources = std::filesystem::path(KELDA_TEST_DATA) / ".." / ".." / "src";
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sources)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream file(entry.path());
        const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        for (auto at = std::sregex_iterator(text.begin(), text.end(), read); at != std::sregex_iterator(); ++at) {
            names.insert((*at)[2]);
        }
    }
    ASSERT_THAT(names, ::testing::Contains("KELDA_RESOURCES"));
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_THAT(environment, HasSubstr(name));
    }
}

}  // namespace
}  // namespace kelda
