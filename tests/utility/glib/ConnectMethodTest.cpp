// A signal connected to a member function reaches that object with the signal's arguments for as
// long as the connection is kept, wherever it is moved to, and not a moment longer.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <vector>

#include "utility/glib/GlibHandles.hpp"

namespace kelda {
namespace {

struct Listener {
    std::vector<int> activations;
    void activated(GVariant* parameter) { activations.push_back(g_variant_get_int32(parameter)); }
};

void activate(GSimpleAction* action, int value) { g_action_activate(G_ACTION(action), g_variant_new_int32(value)); }

TEST(ConnectMethod, CallsTheMemberWithTheSignalsArgumentsUntilTheConnectionGoes) {
    const GObjectPointer<GSimpleAction> action(g_simple_action_new("open", G_VARIANT_TYPE_INT32));
    Listener listener;
    std::vector<SignalConnection> connections;
    connections.push_back(connectMethod<&Listener::activated>(action.get(), "activate", &listener));
    activate(action.get(), 7);
    // Moved as a vector grows, the connection stays one.
    connections.resize(8);
    activate(action.get(), 8);
    connections.clear();
    activate(action.get(), 9);
    EXPECT_EQ(listener.activations, (std::vector<int>{7, 8}));
}

}  // namespace
}  // namespace kelda
