// Reads the desktop host's windows off the accessibility bus the way a screen reader does, through
// the AT-SPI client library, for the tests to compare with what the windows show. Each call is a
// process of its own, since the library keeps one connection and one cache for its process's life.
//
//   kelda-accessibility-probe tree                 the host's windows and their children, as JSON
//   kelda-accessibility-probe act WINDOW [CHILD]   does the first action of the window named WINDOW
//                                                  (its summary after it aside), or of its child at
//                                                  index CHILD
//   kelda-accessibility-probe listen EVENT...      prints "ready" once listening, then one JSON line
//                                                  per event, until ended
#include <atspi/atspi.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

/// Takes a string the library allocated.
std::string adopt(gchar* text) {
    std::string copy = text ? text : "";
    g_free(text);
    return copy;
}

/// Ends the probe when the library reports an error.
void check(GError* error, const std::string& what) {
    if (!error) return;
    std::cerr << "kelda-accessibility-probe: " << what << ": " << error->message << "\n";
    std::exit(1);
}

std::vector<AtspiAccessible*> children(AtspiAccessible* accessible) {
    GError* error = nullptr;
    const gint count = atspi_accessible_get_child_count(accessible, &error);
    check(error, "child count");
    std::vector<AtspiAccessible*> found;
    for (gint index = 0; index < count; ++index) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(accessible, index, &error);
        check(error, "child");
        if (child) found.push_back(child);
    }
    return found;
}

std::string nameOf(AtspiAccessible* accessible) {
    GError* error = nullptr;
    std::string name = adopt(atspi_accessible_get_name(accessible, &error));
    check(error, "name");
    return name;
}

/// The host's application on the bus.
AtspiAccessible* hostApplication() {
    AtspiAccessible* desktop = atspi_get_desktop(0);
    for (AtspiAccessible* application : children(desktop)) {
        if (nameOf(application) == "kelda-widgets") return application;
    }
    std::cerr << "kelda-accessibility-probe: no kelda-widgets on the accessibility bus\n";
    std::exit(1);
}

std::vector<std::string> stateNames(AtspiAccessible* accessible) {
    AtspiStateSet* set = atspi_accessible_get_state_set(accessible);
    GArray* states = atspi_state_set_get_states(set);
    auto* type = static_cast<GEnumClass*>(g_type_class_ref(ATSPI_TYPE_STATE_TYPE));
    std::vector<std::string> names;
    for (guint index = 0; index < states->len; ++index) {
        const GEnumValue* value = g_enum_get_value(type, g_array_index(states, AtspiStateType, index));
        if (value) names.emplace_back(value->value_nick);
    }
    g_type_class_unref(type);
    g_array_free(states, TRUE);
    g_object_unref(set);
    return names;
}

json describe(AtspiAccessible* accessible) {
    GError* error = nullptr;
    json node = {{"name", nameOf(accessible)},
                 {"role", adopt(atspi_accessible_get_role_name(accessible, &error))},
                 {"states", stateNames(accessible)}};
    check(error, "role");
    if (AtspiComponent* component = atspi_accessible_get_component_iface(accessible)) {
        AtspiRect* rect = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, &error);
        check(error, "extents");
        node["extents"] = {rect->x, rect->y, rect->width, rect->height};
        g_free(rect);
        g_object_unref(component);
    }
    node["actions"] = json::array();
    if (AtspiAction* action = atspi_accessible_get_action_iface(accessible)) {
        const gint count = atspi_action_get_n_actions(action, &error);
        check(error, "action count");
        for (gint index = 0; index < count; ++index) {
            node["actions"].push_back({{"name", adopt(atspi_action_get_action_name(action, index, &error))},
                                       {"description", adopt(atspi_action_get_action_description(action, index, &error))}});
            check(error, "action");
        }
        g_object_unref(action);
    }
    return node;
}

int printTree() {
    json windows = json::array();
    for (AtspiAccessible* window : children(hostApplication())) {
        json node = describe(window);
        node["children"] = json::array();
        for (AtspiAccessible* child : children(window)) node["children"].push_back(describe(child));
        windows.push_back(std::move(node));
    }
    std::cout << windows.dump(2) << "\n";
    return 0;
}

int act(const std::string& windowName, std::optional<int> childIndex) {
    for (AtspiAccessible* window : children(hostApplication())) {
        // A widget window is named by its title, then its summary: "To-dos, 3 due today".
        const std::string name = nameOf(window);
        if (name != windowName && !name.starts_with(windowName + ", ")) continue;
        GError* error = nullptr;
        AtspiAccessible* target = childIndex ? atspi_accessible_get_child_at_index(window, *childIndex, &error) : window;
        check(error, "child");
        AtspiAction* action = target ? atspi_accessible_get_action_iface(target) : nullptr;
        if (!action) {
            std::cerr << "kelda-accessibility-probe: nothing to act on\n";
            return 1;
        }
        const gboolean done = atspi_action_do_action(action, 0, &error);
        check(error, "action");
        return done ? 0 : 1;
    }
    std::cerr << "kelda-accessibility-probe: no window named " << windowName << "\n";
    return 1;
}

void printEvent(AtspiEvent* event, void*) {
    const json line = {{"type", event->type}, {"source", nameOf(event->source)}, {"detail1", event->detail1}};
    std::cout << line.dump() << std::endl;
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}

int listen(const std::vector<std::string>& types) {
    AtspiEventListener* listener = atspi_event_listener_new(printEvent, nullptr, nullptr);
    for (const std::string& type : types) {
        GError* error = nullptr;
        atspi_event_listener_register(listener, type.c_str(), &error);
        check(error, "listening for " + type);
    }
    std::cout << "ready" << std::endl;
    atspi_event_main();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (atspi_init() < 0) {
        std::cerr << "kelda-accessibility-probe: cannot reach the accessibility bus\n";
        return 1;
    }
    if (arguments.size() == 1 && arguments[0] == "tree") return printTree();
    if ((arguments.size() == 2 || arguments.size() == 3) && arguments[0] == "act") {
        return act(arguments[1], arguments.size() == 3 ? std::optional(std::stoi(arguments[2])) : std::nullopt);
    }
    if (arguments.size() >= 2 && arguments[0] == "listen") return listen({arguments.begin() + 1, arguments.end()});
    std::cerr << "usage: kelda-accessibility-probe tree | act WINDOW [CHILD] | listen EVENT...\n";
    return 2;
}
