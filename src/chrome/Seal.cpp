#include "chrome/Seal.hpp"

#include "host/BundleResources.hpp"
#include "host/Image.hpp"
#include "style/Palette.hpp"

namespace kelda {

View seal(double size) {
    // Looked up afresh for every build of the face; nothing is cached.
    const std::optional<Image> image = Image::load(bundleResourceDirectory() / "seal.png");
    const auto square = [size](const View& view) { return view.frame(size, size, Alignment::center()); };
    return conditional(
        image.has_value(), [&] { return square(resourceImage("seal.png", *image).resizable()); },
        [&] { return square(fill(Shape::circle(), Palette::coral())); });
}

}  // namespace kelda
