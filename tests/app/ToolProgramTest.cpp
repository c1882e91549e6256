#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "kelda/BuildSettings.hpp"
#include "support/ChildProcess.hpp"
#include "support/Sanitizers.hpp"
#include "support/TemporaryDirectory.hpp"

namespace kelda {
namespace {

using ::testing::HasSubstr;
using testing::Completion;
using testing::ExitStatus;
using testing::TemporaryDirectory;

const std::filesystem::path builtTool = KELDA_TOOL;

/// Runs `program` on `arguments` with the dynamic loader naming, on standard error, every shared
/// object it loads, each line led by the id of the process that loads it.
Completion runListingLibraries(const std::filesystem::path& program, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), program.string());
    return testing::runToCompletion({arguments, testing::withSanitizerOptions({{"LD_DEBUG", "libs"}})});
}

/// The toolkit libraries that only the desktop host may load.
bool loadsGtk(const std::string& listing) {
    return listing.find("libgtk-3") != std::string::npos || listing.find("libgdk-3") != std::string::npos ||
           listing.find("libatk") != std::string::npos;
}

/// The ids of the processes in the loader's listing.
std::set<std::string> processesIn(const std::string& listing) {
    std::set<std::string> processes;
    const std::regex leader(R"(^\s*(\d+):)", std::regex::multiline);
    for (auto at = std::sregex_iterator(listing.begin(), listing.end(), leader); at != std::sregex_iterator(); ++at) {
        processes.insert((*at)[1]);
    }
    return processes;
}

TEST(ToolProgram, CommandsThatDrawOrPrintNeverLoadGtk) {
    const TemporaryDirectory work("kelda-tool-program");
    const std::filesystem::path container = work.path() / "container";
    std::filesystem::create_directory(container);
    std::filesystem::copy_file(std::string(KELDA_TEST_DATA) + "/data/accept-todos.json", container / "glance.json");
    const std::string png = (work.path() / "x.png").string();
    const std::vector<std::vector<std::string>> commands = {
        {"render", "todos", "-o", png}, {"inspect"}, {"timeline"},
        {"tree", "todos"},              {"widgets"}, {"gallery", "-o", (work.path() / "gallery").string()},
        {"click", "todos", "--at", "20,20"}};
    for (std::vector<std::string> arguments : commands) {
        SCOPED_TRACE(arguments.front());
        arguments.insert(arguments.begin(), {"--container", container.string(), "--now", "1765000000"});
        const Completion done = runListingLibraries(builtTool, arguments);
        EXPECT_EQ(done.status, ExitStatus::exited(0)) << done.errorLines.back();
        EXPECT_THAT(done.err, HasSubstr("libcairo"));  // the listing is there
        EXPECT_FALSE(loadsGtk(done.err));
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(png));
}

TEST(ToolProgram, HostIsHandedOverToTheDesktopHostProgramInTheSameProcess) {
    const Completion help = runListingLibraries(builtTool, {"host", "--help"});
    EXPECT_EQ(help.status, ExitStatus::exited(0)) << help.err;
    EXPECT_THAT(help.out, HasSubstr("Usage: kelda-widgets host [OPTIONS]"));
    EXPECT_THAT(help.out, HasSubstr("--scheme"));
    EXPECT_TRUE(loadsGtk(help.err));
    EXPECT_EQ(processesIn(help.err).size(), 1u);  // replaced, not forked: signals and exit status are the host's

    // Autostart is the command line's own business: no toolkit for it.
    const TemporaryDirectory config("kelda-tool-config");
    const Completion autostart =
        testing::runToCompletion({{builtTool.string(), "host", "--autostart", "off"},
                                  testing::withSanitizerOptions(
                                      {{"LD_DEBUG", "libs"}, {"XDG_CONFIG_HOME", config.path().string()}})});
    EXPECT_EQ(autostart.status, ExitStatus::exited(0)) << autostart.err;
    EXPECT_FALSE(loadsGtk(autostart.err));
}

TEST(ToolProgram, AMissingDesktopHostProgramIsOneLineAndExitOne) {
    const TemporaryDirectory alone("kelda-tool-alone");
    const std::filesystem::path tool = alone.path() / "bin" / "kelda-widgets";
    std::filesystem::create_directory(alone.path() / "bin");
    std::filesystem::copy_file(builtTool, tool);
    const std::filesystem::path installed =
        (tool.parent_path() / installedHostFolderFromTool / hostProgramName).lexically_normal();
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"host"}, {"host", "--help"}}) {
        SCOPED_TRACE(arguments.size());
        std::vector<std::string> command = {tool.string()};
        command.insert(command.end(), arguments.begin(), arguments.end());
        const Completion done = testing::runToCompletion({command, testing::withSanitizerOptions({})});
        EXPECT_EQ(done.status, ExitStatus::exited(1));
        EXPECT_EQ(done.out, "");
        ASSERT_EQ(done.errorLines.size(), 1u) << done.err;
        EXPECT_EQ(done.errorLines.front(), "kelda-widgets: the desktop host program is not installed: no " + installed.string());
    }
}

}  // namespace
}  // namespace kelda
