#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelda {

/// The content of a snapshot: every section the widgets draw from, each optional.
struct Glance {
    /// The workspace the snapshot belongs to.
    struct Workspace {
        std::optional<std::string> name;
        bool operator==(const Workspace&) const = default;
    };

    /// The agent that prepared an item; `color` is hex text such as "#FF6A2C".
    struct Agent {
        std::optional<std::string> name;
        std::optional<std::string> color;
        bool operator==(const Agent&) const = default;
    };

    /// One thing waiting on the user's approval; `href` is a path inside the host application.
    struct NeedsOkItem {
        std::optional<std::string> title;
        std::optional<std::string> detail;
        std::optional<Agent> agent;
        std::optional<std::string> href;
        bool operator==(const NeedsOkItem&) const = default;
    };

    struct NeedsOk {
        std::optional<std::int64_t> count;
        std::optional<std::vector<NeedsOkItem>> items;
        bool operator==(const NeedsOk&) const = default;
    };

    /// One business figure; `value` is already formatted for display.
    struct Number {
        std::optional<std::string> key;
        std::optional<std::string> label;
        std::optional<std::string> value;
        bool operator==(const Number&) const = default;
    };

    struct Numbers {
        std::optional<std::string> period;
        std::optional<std::vector<Number>> items;
        bool operator==(const Numbers&) const = default;
    };

    /// One to-do; `time` is a 24-hour text such as "10:30".
    struct Todo {
        std::optional<std::string> title;
        std::optional<std::string> time;
        std::optional<bool> overdue;
        std::optional<std::string> href;
        bool operator==(const Todo&) const = default;
    };

    struct Todos {
        std::optional<std::int64_t> count;
        std::optional<std::int64_t> overdue;
        std::optional<std::vector<Todo>> items;
        bool operator==(const Todos&) const = default;
    };

    /// A calendar event; `time` is display text such as "2:30 PM".
    struct Event {
        std::optional<std::string> title;
        std::optional<std::string> time;
        std::optional<std::string> day;
        std::optional<std::string> location;
        std::optional<std::string> joinUrl;
        bool operator==(const Event&) const = default;
    };

    struct NextUp {
        std::optional<bool> connected;
        std::optional<Event> event;
        bool operator==(const NextUp&) const = default;
    };

    std::optional<Workspace> workspace;
    std::optional<std::string> role;
    std::optional<std::int64_t> unread;
    std::optional<NeedsOk> needsOk;
    std::optional<Numbers> numbers;
    std::optional<Todos> todos;
    std::optional<NextUp> nextUp;
    bool operator==(const Glance&) const = default;
};

/// The user's day as the host application last wrote it.
struct Snapshot {
    std::optional<std::int64_t> version;
    /// Seconds since 1970-01-01 00:00 UTC.
    std::optional<double> writtenAt;
    std::optional<bool> signedIn;
    std::optional<Glance> glance;
    bool operator==(const Snapshot&) const = default;
};

}  // namespace kelda
