// The libFuzzer entry point of one target; the build names it in KELDA_FUZZ_TARGET.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzInvariant.hpp"
#include "fuzz/FuzzTargets.hpp"

namespace {

const kelda::FuzzTarget& builtTarget() {
    const auto targets = kelda::fuzzTargets();
    const auto found = std::find_if(targets.begin(), targets.end(),
                                     [](const kelda::FuzzTarget& target) { return target.name == KELDA_FUZZ_TARGET; });
    kelda::requireInvariant(found != targets.end(), "the build names a known target");
    return *found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const kelda::FuzzTarget& target = builtTarget();
    target.run(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
