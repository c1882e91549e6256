/*
 * Checks how the resource folder and the message catalogue folder are derived from an override and
 * the path of the running program. The first test passes made-up program paths into a scratch tree
 * that imitates an installation and a build folder; the second asks for the real program and looks
 * for files that the build must have put in place.
 */
#include "platform/BundleResources.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "kelda/BuildSettings.hpp"

namespace kelda {
namespace {

TEST(BundleResources, PrefersTheOverrideThenTheInstalledFolderThenTheBuildFolder) {
    // mkdtemp() replaces the X characters in place, so it needs a writable string, and prefix
    // takes its own copy of the result.
    std::string pattern = (std::filesystem::temp_directory_path() / "kelda-resources-XXXXXX").string();
    const std::filesystem::path prefix = ::mkdtemp(pattern.data());
    std::filesystem::create_directories(prefix / "share" / "kelda-widgets");
    // None of the program files is created, since the lookup is given their paths alone. What
    // tells this one from the next is that share/kelda-widgets exists beside its bin folder.
    const std::filesystem::path installed = prefix / "bin" / "kelda-widgets";
    const std::filesystem::path uninstalled = prefix / "elsewhere" / "bin" / "kelda-widgets";
    const std::filesystem::path installedHost =
        (prefix / "bin" / installedHostFolderFromTool / hostProgramName).lexically_normal();
    const std::filesystem::path build = prefix / "build";
    std::filesystem::create_directories(build / "src" / "app");
    // The temporary stream closes at the end of the statement, so the marker file is complete
    // before any lookup.
    std::ofstream(build / "CMakeCache.txt") << "# the top of a build folder\n";

    struct Case {
        const char* name;
        std::string_view override;
        std::optional<std::filesystem::path> executable;
        std::optional<std::filesystem::path> resources;
        std::optional<std::filesystem::path> catalogues;
    };
    // An empty override counts as none. For build/src/app/kelda-widgets the answer lies two
    // folders above the program's own, in build/resources, which is expected although this test
    // never creates it.
    const Case cases[] = {
        {"override wins", "/opt/kelda/resources", installed, "/opt/kelda/resources", "/opt/kelda/resources/locale"},
        // Installed catalogues sit with every other program's, not among the resources.
        {"installed layout", "", installed, prefix / "share" / "kelda-widgets", prefix / "share" / "locale"},
        {"installed desktop host", "", installedHost, prefix / "share" / "kelda-widgets", prefix / "share" / "locale"},
        {"build folder", "", build / "src" / "app" / "kelda-widgets", build / "resources",
         build / "resources" / "locale"},
        // Nothing compiled in: an installed program whose share folder went finds no resources.
        {"no share folder", "", uninstalled, std::nullopt, std::nullopt},
        {"unknown executable", "", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bundleResourceDirectory(c.override, c.executable), c.resources);
        EXPECT_EQ(messageCatalogueDirectory(c.override, c.executable), c.catalogues);
    }
    std::filesystem::remove_all(prefix);
}

TEST(BundleResources, TheBuildFolderHoldsTheSealAndTheCatalogues) {
    const std::optional<std::filesystem::path> resources = bundleResourceDirectory("", runningProgram());
    ASSERT_TRUE(resources);
    EXPECT_TRUE(std::filesystem::is_regular_file(*resources / "seal.png"));
    EXPECT_TRUE(std::filesystem::is_regular_file(*resources / "locale" / "de" / "LC_MESSAGES" / "kelda-widgets.mo"));
}

}  // namespace
}  // namespace kelda
