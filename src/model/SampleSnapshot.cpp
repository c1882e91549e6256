#include "model/Store.hpp"

namespace kelda {

namespace {

Snapshot makeSample(Date now) {
    using Item = Glance::NeedsOkItem;
    using Number = Glance::Number;
    using Todo = Glance::Todo;
    return Snapshot{
        .version = 1,
        .writtenAt = now.secondsSince1970,
        .signedIn = true,
        .glance =
            Glance{
                .workspace = Glance::Workspace{.name = "Your practice"},
                .role = "owner",
                .unread = 3,
                .needsOk =
                    Glance::NeedsOk{
                        .count = 2,
                        .items =
                            std::vector<Item>{
                                Item{.title = "Email to Dr. Nell",
                                     .detail = "Gmail \u00B7 Vela drafted this",
                                     .agent = Glance::Agent{.name = "Vela", .color = "#FF6A2C"},
                                     .href = "/home"},
                                Item{.title = "Post the Tuesday reel",
                                     .detail = "Instagram \u00B7 Castor drafted this",
                                     .agent = Glance::Agent{.name = "Castor", .color = "#8B5CF6"},
                                     .href = "/home"},
                            },
                    },
                .numbers =
                    Glance::Numbers{
                        .period = "today",
                        .items =
                            std::vector<Number>{
                                Number{.key = "revenue", .label = "Revenue", .value = "$4,280"},
                                Number{.key = "leads", .label = "New leads", .value = "12"},
                                Number{.key = "ad_spend", .label = "Ad spend", .value = "$310"},
                            },
                    },
                .todos =
                    Glance::Todos{
                        .count = 3,
                        .overdue = 0,
                        .items =
                            std::vector<Todo>{
                                Todo{.title = "Call the lab about the invoice", .time = "10:30", .overdue = false, .href = "/todos"},
                                Todo{.title = "Review the August numbers", .time = std::nullopt, .overdue = false, .href = "/todos"},
                                Todo{.title = "Send Piet the scripts", .time = "16:00", .overdue = false, .href = "/todos"},
                            },
                    },
                .nextUp =
                    Glance::NextUp{
                        .connected = true,
                        .event =
                            Glance::Event{
                                .title = "Weekly team sync",
                                .time = "2:30 PM",
                                .day = "today",
                                .location = "Zoom",
                                .joinUrl = std::nullopt,
                            },
                    },
            },
    };
}

}  // namespace

const Snapshot& Store::sample(const Clock& clock) {
    // A function-local static is initialised exactly once, even under concurrent first calls.
    static const Snapshot sample = makeSample(clock.now());
    return sample;
}

}  // namespace kelda
