#include "app/SnapshotJson.hpp"

#include <tuple>

#include "model/SnapshotFields.hpp"

namespace kelda {

namespace {

using Json = nlohmann::ordered_json;

template <class Record>
Json valueJson(const Record& record);

Json valueJson(const std::string& text) { return text; }
Json valueJson(std::int64_t integer) { return integer; }
Json valueJson(double real) { return real; }
Json valueJson(bool flag) { return flag; }

template <class Element>
Json valueJson(const std::vector<Element>& list) {
    Json array = Json::array();
    for (const Element& element : list) array.push_back(valueJson(element));
    return array;
}

template <class Record>
Json valueJson(const Record& record) {
    Json object = Json::object();
    std::apply(
        [&](const auto&... fields) {
            ((record.*(fields.member) ? void(object[std::string(fields.key)] = valueJson(*(record.*(fields.member))))
                                      : void()),
             ...);
        },
        fieldsOf<Record>());
    return object;
}

}  // namespace

nlohmann::ordered_json snapshotJson(const Snapshot& snapshot) { return valueJson(snapshot); }

nlohmann::ordered_json entryJson(const GlanceEntry& entry) {
    return Json{{"date", entry.date.secondsSince1970},
                {"snapshot", entry.snapshot ? snapshotJson(*entry.snapshot) : Json(nullptr)}};
}

}  // namespace kelda
