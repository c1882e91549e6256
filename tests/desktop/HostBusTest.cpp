// The command line's requests reach the host's side of the bus as the commands they stand for, and
// the host's refusal comes back in its own words, on a private session bus.
#include "desktop/session/HostBus.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "utility/glib/GlibHandles.hpp"

namespace kelda {
namespace {

using namespace std::chrono_literals;

class HostBusTest : public testing::Test {
protected:
    void SetUp() override {
        g_test_dbus_up(bus_.get());
        ErrorHolder error;
        host_.reset(g_dbus_connection_new_for_address_sync(
            g_test_dbus_get_bus_address(bus_.get()),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, error.out()));
        ASSERT_TRUE(host_) << error.message();
    }

    void TearDown() override {
        host_.reset();
        g_test_dbus_down(bus_.get());
    }

    /// Takes the host's name on the bus, as GApplication does.
    void ownHostName() {
        const VariantPointer reply(g_dbus_connection_call_sync(
            host_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", hostApplicationId().c_str(), 0u), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
            nullptr));
        ASSERT_TRUE(reply);
    }

    /// What `request` gives, made on a thread of its own while the host's side answers here.
    template <class Request>
    std::optional<std::string> answer(Request request) {
        auto answered = std::async(std::launch::async, request);
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (answered.wait_for(0ms) != std::future_status::ready && std::chrono::steady_clock::now() < deadline) {
            if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(1ms);
        }
        return answered.get();
    }

    GObjectPointer<GTestDBus> bus_{g_test_dbus_new(G_TEST_DBUS_NONE)};
    GObjectPointer<GDBusConnection> host_;
};

TEST_F(HostBusTest, EachRequestReachesTheHostAsItsCommand) {
    struct Case {
        const char* name;
        std::function<std::optional<std::string>()> request;
        bool taken;
        HostCommand command;
        std::optional<std::string> answer;
    };
    const std::vector<Case> cases{
        {"reload all", [] { return requestReload(std::nullopt); }, true, {HostCommand::Verb::reloadAll, ""},
         std::nullopt},
        {"reload one kind", [] { return requestReload("todos"); }, true, {HostCommand::Verb::reload, "todos"},
         std::nullopt},
        {"reload a kind not placed", [] { return requestReload("ask"); }, false, {HostCommand::Verb::reload, "ask"},
         "the widget host did not reload: no widget of kind 'ask' is placed"},
        {"gallery", [] { return requestGallery(); }, true, {HostCommand::Verb::showGallery, ""}, std::nullopt},
        {"focus the next widget", [] { return requestFocus(std::nullopt); }, true, {HostCommand::Verb::focus, ""},
         std::nullopt},
        {"focus one kind", [] { return requestFocus("numbers"); }, true, {HostCommand::Verb::focus, "numbers"},
         std::nullopt},
        {"focus a kind not placed", [] { return requestFocus("ask"); }, false, {HostCommand::Verb::focus, "ask"},
         "the widget host gave no widget the keyboard: no widget of kind 'ask' is placed"},
    };
    ownHostName();
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        std::vector<HostCommand> heard;
        const HostBusServer server(host_.get(), [&](const HostCommand& command) {
            heard.push_back(command);
            return each.taken;
        });
        EXPECT_EQ(answer(each.request), each.answer);
        EXPECT_EQ(heard, std::vector<HostCommand>{each.command});
    }
}

TEST_F(HostBusTest, ARequestWithoutAHostSaysNoneIsRunning) {
    EXPECT_EQ(answer([] { return requestReload(std::nullopt); }), "no widget host is running");
}

}  // namespace
}  // namespace kelda
