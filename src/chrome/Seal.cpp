#include "chrome/Seal.hpp"

#include <sys/stat.h>

#include <mutex>

#include "platform/BundleResources.hpp"
#include "platform/Image.hpp"
#include "style/Palette.hpp"
#include "utility/files/FileVersion.hpp"

namespace kelda {

namespace {

/// The image at `path`, loaded once while it stays the same file: every face shows the seal, and
/// loading it, a whole decoding, costs more than building the rest of a face. A file replaced or
/// changed is read again.
std::optional<Image> loadedOnce(const std::filesystem::path& path) {
    struct Decoded {
        std::filesystem::path path;
        struct stat status;
        std::optional<Image> image;
    };
    static std::mutex mutex;
    static std::optional<Decoded> last;
    struct stat status{};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    const std::scoped_lock lock(mutex);
    if (!last || last->path != path || !sameFile(last->status, status)) {
        last = Decoded{.path = path, .status = status, .image = Image::load(path)};
    }
    return last->image;
}

}  // namespace

View seal(double size) {
    const std::optional<std::filesystem::path> resources = bundleResourceDirectory();
    const std::optional<Image> image = resources ? loadedOnce(*resources / "seal.png") : std::nullopt;
    const auto square = [size](const View& view) { return view.frame(size, size, Alignment::center()); };
    return conditional(
        image.has_value(), [&] { return square(resourceImage("seal.png", *image).resizable()); },
        [&] { return square(fill(Shape::circle(), Palette::coral())); });
}

}  // namespace kelda
