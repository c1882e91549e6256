#pragma once

#include <optional>
#include <string_view>
#include <tuple>

#include "model/Snapshot.hpp"

namespace kelda {

/// One field of a record: its name in code, its key in the snapshot file, and where it lives.
template <class Record, class Value>
struct Field {
    std::string_view name;
    std::string_view key;
    std::optional<Value> Record::*member;
};

template <class Record, class Value>
constexpr Field<Record, Value> field(std::string_view name, std::string_view key, std::optional<Value> Record::*member) {
    return {name, key, member};
}

/// Every record's fields in their order; decoding and writing snapshots both walk these tables.
template <class Record>
constexpr auto fieldsOf();

template <>
constexpr auto fieldsOf<Glance::Workspace>() {
    return std::tuple{field("name", "name", &Glance::Workspace::name)};
}

template <>
constexpr auto fieldsOf<Glance::Agent>() {
    return std::tuple{field("name", "name", &Glance::Agent::name), field("color", "color", &Glance::Agent::color)};
}

template <>
constexpr auto fieldsOf<Glance::NeedsOkItem>() {
    using Item = Glance::NeedsOkItem;
    return std::tuple{field("title", "title", &Item::title), field("detail", "detail", &Item::detail),
                      field("agent", "agent", &Item::agent), field("href", "href", &Item::href)};
}

template <>
constexpr auto fieldsOf<Glance::NeedsOk>() {
    return std::tuple{field("count", "count", &Glance::NeedsOk::count), field("items", "items", &Glance::NeedsOk::items)};
}

template <>
constexpr auto fieldsOf<Glance::Number>() {
    using Number = Glance::Number;
    return std::tuple{field("key", "key", &Number::key), field("label", "label", &Number::label),
                      field("value", "value", &Number::value)};
}

template <>
constexpr auto fieldsOf<Glance::Numbers>() {
    return std::tuple{field("period", "period", &Glance::Numbers::period),
                      field("items", "items", &Glance::Numbers::items)};
}

template <>
constexpr auto fieldsOf<Glance::Todo>() {
    using Todo = Glance::Todo;
    return std::tuple{field("title", "title", &Todo::title), field("time", "time", &Todo::time),
                      field("overdue", "overdue", &Todo::overdue), field("href", "href", &Todo::href)};
}

template <>
constexpr auto fieldsOf<Glance::Todos>() {
    using Todos = Glance::Todos;
    return std::tuple{field("count", "count", &Todos::count), field("overdue", "overdue", &Todos::overdue),
                      field("items", "items", &Todos::items)};
}

template <>
constexpr auto fieldsOf<Glance::Event>() {
    using Event = Glance::Event;
    return std::tuple{field("title", "title", &Event::title), field("time", "time", &Event::time),
                      field("day", "day", &Event::day), field("location", "location", &Event::location),
                      field("joinUrl", "join_url", &Event::joinUrl)};
}

template <>
constexpr auto fieldsOf<Glance::NextUp>() {
    return std::tuple{field("connected", "connected", &Glance::NextUp::connected),
                      field("event", "event", &Glance::NextUp::event)};
}

template <>
constexpr auto fieldsOf<Glance>() {
    return std::tuple{field("workspace", "workspace", &Glance::workspace), field("role", "role", &Glance::role),
                      field("unread", "unread", &Glance::unread),    field("needsOk", "needs_ok", &Glance::needsOk),
                      field("numbers", "numbers", &Glance::numbers), field("todos", "todos", &Glance::todos),
                      field("nextUp", "next_up", &Glance::nextUp)};
}

template <>
constexpr auto fieldsOf<Snapshot>() {
    return std::tuple{field("version", "version", &Snapshot::version),
                      field("writtenAt", "written_at", &Snapshot::writtenAt),
                      field("signedIn", "signed_in", &Snapshot::signedIn), field("glance", "glance", &Snapshot::glance)};
}

}  // namespace kelda
