/*
 * Checks that Image::load() gives an image only if the file decodes to its end, and that the image
 * then no longer depends on the file. Equality and identity are tested apart: equality goes by
 * content, identity by the loading an image came from.
 */
#include "platform/Image.hpp"

#include <gtest/gtest.h>

#include "support/TemporaryContainer.hpp"

namespace kelda {
namespace {

std::filesystem::path fixture(const char* name) { return std::filesystem::path(KELDA_TEST_DATA) / "data" / name; }

TEST(Image, IsLoadedOnlyWhenTheWholeFileDecodes) {
    const struct {
        const char* name;
        std::filesystem::path path;
    } cases[] = {
        {"no file", fixture("missing.png")},
        {"a file that is not an image", fixture("not-an-image.png")},
        {"an image cut short in its pixels", fixture("cut-short.png")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Image::load(c.path));
    }
}

TEST(Image, DecodesItsPixelsFromWhatItReadEvenOnceTheFileIsGone) {
    const testing::TemporaryContainer folder;
    const std::filesystem::path file = folder.directory() / "seal.png";
    std::filesystem::copy_file(fixture("red-and-translucent-blue.png"), file);
    const std::optional<Image> image = Image::load(file);
    ASSERT_TRUE(image);
    // Removed before the pixels are first asked for, so an rgba() that went back to the path would
    // fail here.
    std::filesystem::remove(file);

    EXPECT_EQ(image->width(), 2);
    EXPECT_EQ(image->height(), 1);
    // Two pixels of four bytes: opaque red, then blue with alpha 128. The blue stays 255, so
    // colours are not multiplied by alpha.
    EXPECT_EQ(image->rgba(), (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 0, 255, 128}));
    EXPECT_EQ(image->rgba(), image->rgba());
}

TEST(Image, CopiesShareOneIdentityAndASecondLoadingHasItsOwn) {
    const std::optional<Image> first = Image::load(fixture("red-and-translucent-blue.png"));
    const std::optional<Image> second = Image::load(fixture("red-and-translucent-blue.png"));
    ASSERT_TRUE(first && second);
    const Image copy = *first;

    EXPECT_EQ(copy.identity(), first->identity());
    EXPECT_NE(second->identity(), first->identity());
    EXPECT_EQ(*second, *first) << "the same file is the same image";
}

}  // namespace
}  // namespace kelda
