#include "chrome/Seal.hpp"

#include <gtest/gtest.h>

#include "ChromeTestSupport.hpp"
#include "support/TemporaryContainer.hpp"
#include "support/TreeQuery.hpp"

namespace kelda {
namespace {

using testing::nodesOf;

struct Case {
    const char* name;
    std::optional<const char*> fixture;  // copied in as seal.png
    bool drawsImage;
};

TEST(Seal, IsTheImageStretchedToItsSquareOrACoralDisc) {
    const Case cases[] = {
        {"no image resource", std::nullopt, false},
        {"a file that is not an image", "not-an-image.png", false},
        {"a wide image", "wide.png", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testing::TemporaryContainer resources;
        if (c.fixture) {
            std::filesystem::copy_file(std::string(KELDA_TEST_DATA) + "/data/" + *c.fixture,
                                       resources.directory() / "seal.png");
        }
        const testing::ScopedResources scope(resources.directory());
        const View view = seal(26);

        const auto* conditional = view.as<node::Conditional>();
        ASSERT_TRUE(conditional);
        EXPECT_EQ(conditional->condition, c.drawsImage);
        const View& branch = view.children().front();
        ASSERT_TRUE(branch.as<node::Frame>());
        EXPECT_EQ(*branch.as<node::Frame>(), (node::Frame{26, 26, Alignment::center()}));

        const auto images = nodesOf<node::ResourceImage>(view);
        const auto shapes = nodesOf<node::ShapeView>(view);
        if (c.drawsImage) {
            ASSERT_EQ(images.size(), 1u);
            EXPECT_EQ(images.front()->image.width(), 4);
            EXPECT_EQ(images.front()->image.height(), 2);
            EXPECT_TRUE(branch.children().front().as<node::Resizable>());
            EXPECT_TRUE(shapes.empty());
        } else {
            EXPECT_TRUE(images.empty());
            ASSERT_EQ(shapes.size(), 1u);
            EXPECT_EQ(*shapes.front(), (node::ShapeView{Shape::circle(), Color::rgb(255, 106, 44), std::nullopt}));
        }
    }
}

TEST(Seal, IsLoadedOnceWhileTheFileStaysTheSame) {
    const testing::TemporaryContainer resources;
    const std::filesystem::path file = resources.directory() / "seal.png";
    std::filesystem::copy_file(std::string(KELDA_TEST_DATA) + "/data/wide.png", file);
    const testing::ScopedResources scope(resources.directory());
    // Which loaded image a face shows: the same for every face while the loading is shared.
    const auto shown = [] {
        const View face = seal(26);
        const auto images = nodesOf<node::ResourceImage>(face);
        return images.empty() ? nullptr : images.front()->image.identity();
    };

    const void* first = shown();
    ASSERT_TRUE(first);
    EXPECT_EQ(shown(), first) << "every face shares one loading";

    // A seal taken away shows the disc on the next face; one put back, itself.
    std::filesystem::remove(file);
    EXPECT_EQ(shown(), nullptr);
    std::filesystem::copy_file(std::string(KELDA_TEST_DATA) + "/data/wide.png", file);
    const void* replaced = shown();
    ASSERT_TRUE(replaced);
    EXPECT_EQ(shown(), replaced);
}

}  // namespace
}  // namespace kelda
