#pragma once

// The decoding of snapshot records, shared by the readers of a document (DomReader, OnDemandReader
// and StreamReader): it walks the field tables and asks the reader for each value, through a value
// type of the reader's (kind, null, integer, real, boolean, text, members, elements, skip) and its
// pull iterators over members and elements.

#include <simdjson.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "model/KeptItems.hpp"
#include "model/KeyConversion.hpp"
#include "model/SnapshotDecoder.hpp"
#include "model/SnapshotFields.hpp"

namespace kelda::decoding {

using simdjson::error_code;
using simdjson::SUCCESS;

/// Containers nested deeper than this are refused: the DOM parser's limit, which the other readers
/// enforce themselves. The top-level object is at depth 1.
constexpr int maximumDepth = static_cast<int>(simdjson::DEFAULT_MAX_DEPTH);

/// The JSON types the decoder tells apart.
enum class JsonKind { object, array, string, number, boolean, null };

/// How a number met where an integer field expects one was written.
enum class IntegerForm { integer, nonInteger, outOfRange };

/// How failure reasons name a JSON type: "an object", "null".
std::string_view describe(JsonKind kind);

template <class Value>
constexpr bool isList = false;
template <class Element>
constexpr bool isList<std::vector<Element>> = true;

/// What a field of type `Value` accepts besides null, and how failure reasons name it.
struct Expectation {
    JsonKind kind;
    std::string_view name;
};

template <class Value>
constexpr Expectation expectationFor() {
    if constexpr (std::is_same_v<Value, std::int64_t>) return {JsonKind::number, "an integer"};
    if constexpr (std::is_same_v<Value, double>) return {JsonKind::number, "a number"};
    if constexpr (std::is_same_v<Value, bool>) return {JsonKind::boolean, "a boolean"};
    if constexpr (std::is_same_v<Value, std::string>) return {JsonKind::string, "a string"};
    if constexpr (isList<Value>) return {JsonKind::array, "an array"};
    return {JsonKind::object, "an object"};
}

/// Whether `key` is `name`. Names are a few bytes long, so a plain loop beats a library call.
constexpr bool sameName(std::string_view key, std::string_view name) {
    if (key.size() != name.size()) return false;
    for (std::size_t index = 0; index < key.size(); ++index) {
        if (key[index] != name[index]) return false;
    }
    return true;
}

/// Why a document was rejected and where. The path is gathered while the decoder unwinds from the
/// offending value, so a document that decodes pays nothing for it.
class FailureTrail {
public:
    /// Records the reason; returns false so that a caller can return the call directly.
    bool reject(std::string reason);
    bool reject(error_code error);

    /// Notes, on the way out, that the failure lies inside the member written as `key`.
    void leaveMember(std::string_view key);

    /// Notes, on the way out, that the failure lies inside the array element at `index`.
    void leaveElement(std::size_t index) { segments_.push_back("[" + std::to_string(index) + "]"); }

    DecodeFailure failure() &&;

private:
    std::string reason_;
    std::vector<std::string> segments_;
};

/// Fills records from one reading of a document, walking the field tables. Stops at the first
/// mismatch and leaves the reason and path in the trail.
template <class Json>
class Decoder {
public:
    /// Lists keep the items `kept` tells.
    Decoder(FailureTrail& trail, const KeptItems& kept) : trail_(trail), kept_(kept) {}

    /// Decodes `value`, which must be an object, into `into`; `depth` counts `value` itself.
    template <class Record, class Value>
    bool decodeRecord(Value& value, Record& into, int depth) {
        JsonKind kind{};
        if (!check(value.kind(kind))) return false;
        if (kind != JsonKind::object) return wrongKind(expectationFor<Record>().name, kind);
        return decodeMembers(value, into, depth);
    }

private:
    template <class Record, class Value>
    bool decodeMembers(Value& value, Record& into, int depth) {
        typename Value::Members members;
        if (!check(value.members(members))) return false;
        for (;;) {
            bool found = false;
            std::string_view key;
            Json member;
            if (!check(members.next(found, key, member))) return false;
            if (!found) return true;
            if (!decodeMember(key, member, into, depth + 1)) {
                trail_.leaveMember(key);
                return false;
            }
        }
    }

    template <class Record>
    bool decodeMember(std::string_view key, Json& value, Record& into, int depth) {
        // Field names hold no underscore, so a key equal to one as written needs no conversion, and
        // most keys are spelled that way. The others are converted and tried once more.
        bool decoded = true;
        if (decodeMatchingField(key, value, into, depth, decoded)) return decoded;
        const std::string_view converted = convertFromSnakeCase(key, keyBuffer_);
        if (converted != key && decodeMatchingField(converted, value, into, depth, decoded)) return decoded;
        return check(value.skip(depth));
    }

    /// Decodes `value` into the field of `into` called `name`, when there is one; says whether there was.
    template <class Record>
    bool decodeMatchingField(std::string_view name, Json& value, Record& into, int depth, bool& decoded) {
        static constexpr auto table = fieldsOf<Record>();
        static_assert(std::apply(
            [](const auto&... entry) { return ((entry.name.find('_') == std::string_view::npos) && ...); }, table));
        return std::apply(
            [&](const auto&... entry) {
                return (
                    (sameName(name, entry.name) && (decoded = decodeField(value, into.*entry.member, depth), true)) ||
                    ...);
            },
            table);
    }

    template <class Value>
    bool decodeField(Json& json, std::optional<Value>& slot, int depth) {
        JsonKind kind{};
        if (!check(json.kind(kind))) return false;
        if (kind == JsonKind::null) {
            slot.reset();
            return check(json.null());
        }
        constexpr Expectation expected = expectationFor<Value>();
        if (kind != expected.kind) return wrongKind(expected.name, kind);
        return decodeValue(json, slot, depth);
    }

    template <class Record>
    bool decodeValue(Json& json, std::optional<Record>& slot, int depth) {
        return decodeMembers(json, slot.emplace(), depth);
    }

    bool decodeValue(Json& json, std::optional<std::int64_t>& slot, int /*depth*/) {
        std::int64_t number = 0;
        IntegerForm form{};
        if (!check(json.integer(number, form))) return false;
        switch (form) {
            case IntegerForm::integer: slot = number; return true;
            case IntegerForm::nonInteger: return trail_.reject("expected an integer, found a non-integer number");
            case IntegerForm::outOfRange:
                return trail_.reject("expected an integer, found an integer outside the signed 64-bit range");
        }
        return false;
    }

    bool decodeValue(Json& json, std::optional<double>& slot, int /*depth*/) {
        double number = 0;
        if (!check(json.real(number))) return false;
        slot = number;
        return true;
    }

    bool decodeValue(Json& json, std::optional<bool>& slot, int /*depth*/) {
        bool flag = false;
        if (!check(json.boolean(flag))) return false;
        slot = flag;
        return true;
    }

    bool decodeValue(Json& json, std::optional<std::string>& slot, int /*depth*/) {
        std::string_view text;
        if (!check(json.text(text))) return false;
        slot.emplace(text);
        return true;
    }

    template <class Element>
    bool decodeValue(Json& json, std::optional<std::vector<Element>>& slot, int depth) {
        const std::size_t kept = kept_.template of<Element>();
        typename Json::Elements elements;
        // Counted first, whatever is kept, so that the reader meets a fault where it meets it when
        // every item is kept, and says the same of it.
        if (!check(json.elements(elements, true))) return false;
        auto& list = slot.emplace();
        list.reserve(std::min(elements.sizeHint(), kept));
        // The items past those kept are decoded to be checked, one after the other into the same
        // record, whatever an earlier one left there: it is never read.
        Element dropped;
        for (std::size_t index = 0;; ++index) {
            bool found = false;
            Json element;
            if (!check(elements.next(found, element))) return false;
            if (!found) return true;
            if (!decodeRecord(element, index < kept ? list.emplace_back() : dropped, depth + 1)) {
                trail_.leaveElement(index);
                return false;
            }
        }
    }

    bool check(error_code error) { return error == SUCCESS || trail_.reject(error); }

    bool wrongKind(std::string_view expected, JsonKind found) {
        return trail_.reject("expected " + std::string(expected) + ", found " + std::string(describe(found)));
    }

    FailureTrail& trail_;
    KeptItems kept_;
    std::string keyBuffer_;
};

}  // namespace kelda::decoding
