#include "fuzz/FuzzTargets.hpp"

#include <array>

namespace kelda {

std::span<const FuzzTarget> fuzzTargets() {
    static constexpr std::array targets{
        FuzzTarget{"snapshot-decoder", fuzzSnapshotDecoder},
        FuzzTarget{"style-text", fuzzStyleText},
        FuzzTarget{"face-layout", fuzzFaceLayout},
        FuzzTarget{"host-settings", fuzzHostSettings},
    };
    return targets;
}

}  // namespace kelda
