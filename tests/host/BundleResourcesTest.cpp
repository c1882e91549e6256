#include "host/BundleResources.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "kelda/BuildSettings.hpp"

namespace kelda {
namespace {

TEST(BundleResources, PrefersTheOverrideThenTheInstalledFolderThenTheBuildTree) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kelda-resources-XXXXXX").string();
    const std::filesystem::path prefix = ::mkdtemp(pattern.data());
    std::filesystem::create_directories(prefix / "share" / "kelda-widgets");
    const std::filesystem::path installed = prefix / "bin" / "kelda-widgets";
    const std::filesystem::path uninstalled = prefix / "elsewhere" / "bin" / "kelda-widgets";
    const std::filesystem::path installedHost =
        (prefix / "bin" / installedHostFolderFromTool / hostProgramName).lexically_normal();
    const std::filesystem::path buildTree(buildResourceDirectory);

    struct Case {
        const char* name;
        std::string_view override;
        std::optional<std::filesystem::path> executable;
        std::filesystem::path resources;
        std::filesystem::path catalogues;
    };
    const Case cases[] = {
        {"override wins", "/opt/kelda/resources", installed, "/opt/kelda/resources", "/opt/kelda/resources/locale"},
        // Installed catalogues sit with every other program's, not among the resources.
        {"installed layout", "", installed, prefix / "share" / "kelda-widgets", prefix / "share" / "locale"},
        {"installed desktop host", "", installedHost, prefix / "share" / "kelda-widgets", prefix / "share" / "locale"},
        {"no share folder", "", uninstalled, buildTree, buildTree / "locale"},
        {"unknown executable", "", std::nullopt, buildTree, buildTree / "locale"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bundleResourceDirectory(c.override, c.executable), c.resources);
        EXPECT_EQ(messageCatalogueDirectory(c.override, c.executable), c.catalogues);
    }
    std::filesystem::remove_all(prefix);
}

TEST(BundleResources, BuildTreeHoldsTheSealAndTheCatalogues) {
    const std::filesystem::path buildTree(buildResourceDirectory);
    EXPECT_TRUE(std::filesystem::is_regular_file(buildTree / "seal.png"));
    EXPECT_TRUE(std::filesystem::is_regular_file(buildTree / "locale" / "de" / "LC_MESSAGES" / "kelda-widgets.mo"));
}

}  // namespace
}  // namespace kelda
