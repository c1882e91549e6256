/*
 * Adapts `Store::load()` to the `SnapshotSource` interface through one stateless object that every
 * caller of `storeSnapshots()` shares.
 */
#include "timeline/SnapshotSource.hpp"

#include "model/Store.hpp"

namespace kelda {

namespace {

class StoreSnapshots final : public SnapshotSource {
public:
    std::optional<Snapshot> load() const override { return Store::load(); }
};

}  // namespace

const SnapshotSource& storeSnapshots() {
    static const StoreSnapshots source;
    return source;
}

}  // namespace kelda
