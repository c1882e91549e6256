#include "model/SnapshotDecoder.hpp"

#include <simdjson.h>
#include <sys/mman.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "model/KeyConversion.hpp"
#include "model/SnapshotFields.hpp"

namespace kelda {

namespace {

namespace dom = simdjson::dom;
namespace ondemand = simdjson::ondemand;
using simdjson::error_code;
using simdjson::SUCCESS;

/// Documents up to this size keep the per-thread parser's buffers for the next one.
constexpr std::size_t retainedParserCapacity = 16 * 1024 * 1024;

/// Documents from this size on are decoded on demand.
constexpr std::size_t onDemandFrom = retainedParserCapacity;

/// Containers nested deeper than this are refused: the DOM parser's limit, which the on-demand walk
/// enforces itself. The top-level object is at depth 1.
constexpr int maximumDepth = static_cast<int>(simdjson::DEFAULT_MAX_DEPTH);

/// The JSON types the decoder tells apart.
enum class JsonKind { object, array, string, number, boolean, null };

/// How a number met where an integer field expects one was written.
enum class IntegerForm { integer, nonInteger, outOfRange };

std::string_view describe(JsonKind kind) {
    switch (kind) {
        case JsonKind::object: return "an object";
        case JsonKind::array: return "an array";
        case JsonKind::string: return "a string";
        case JsonKind::number: return "a number";
        case JsonKind::boolean: return "a boolean";
        case JsonKind::null: return "null";
    }
    return "an unknown value";
}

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

bool isIdentifier(std::string_view key) {
    const auto isStart = [](char byte) {
        return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || byte == '_';
    };
    const auto isPart = [&](char byte) { return isStart(byte) || (byte >= '0' && byte <= '9'); };
    return !key.empty() && isStart(key.front()) && std::all_of(key.begin() + 1, key.end(), isPart);
}

/// Why a document was rejected and where. The path is gathered while the decoder unwinds from the
/// offending value, so a document that decodes pays nothing for it.
class FailureTrail {
public:
    /// Records the reason; returns false so that a caller can return the call directly.
    bool reject(std::string reason) {
        reason_ = std::move(reason);
        return false;
    }

    bool reject(error_code error) {
        if (error == simdjson::DEPTH_ERROR) return reject("nested too deep");
        return reject("not valid JSON: " + std::string(simdjson::error_message(error)));
    }

    /// Notes, on the way out, that the failure lies inside the member written as `key`.
    void leaveMember(std::string_view key) {
        if (isIdentifier(key)) {
            segments_.push_back("." + std::string(key));
        } else {
            const auto quoted =
                nlohmann::json(std::string(key)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            segments_.push_back("[" + quoted + "]");
        }
    }

    /// Notes, on the way out, that the failure lies inside the array element at `index`.
    void leaveElement(std::size_t index) { segments_.push_back("[" + std::to_string(index) + "]"); }

    DecodeFailure failure() && {
        std::string path = "$";
        for (auto segment = segments_.rbegin(); segment != segments_.rend(); ++segment) path += *segment;
        return {std::move(path), std::move(reason_)};
    }

private:
    std::string reason_;
    std::vector<std::string> segments_;
};

// Two readings of the same document share one decoder: the DOM, which the parser has already checked
// whole, and the slower on-demand reader for the rare document the DOM cannot hold. Each offers a
// value type with the operations below, plus pull iterators over members and elements.

class DomValue;

/// The members of a DOM object, one at a time.
class DomMembers {
public:
    DomMembers() = default;
    explicit DomMembers(dom::object object) : position_(object.begin()), end_(object.end()) {}
    error_code next(bool& found, std::string_view& key, DomValue& value);

private:
    dom::object::iterator position_;
    dom::object::iterator end_;
};

/// The elements of a DOM array, one at a time.
class DomElements {
public:
    DomElements() = default;
    explicit DomElements(dom::array array) : position_(array.begin()), end_(array.end()), size_(array.size()) {}
    std::size_t sizeHint() const { return size_; }
    error_code next(bool& found, DomValue& value);

private:
    dom::array::iterator position_;
    dom::array::iterator end_;
    std::size_t size_ = 0;
};

/// A value in a document the DOM parser has already checked whole; reading it cannot fail.
class DomValue {
public:
    using Members = DomMembers;
    using Elements = DomElements;

    DomValue() = default;
    explicit DomValue(dom::element element) : element_(element) {}

    // Asked of every value; keeping it inline saves about a sixth of a small document's decoding time.
    [[gnu::always_inline]] error_code kind(JsonKind& kind) const {
        switch (element_.type()) {
            case dom::element_type::OBJECT: kind = JsonKind::object; break;
            case dom::element_type::ARRAY: kind = JsonKind::array; break;
            case dom::element_type::STRING: kind = JsonKind::string; break;
            case dom::element_type::INT64:
            case dom::element_type::UINT64:
            case dom::element_type::DOUBLE: kind = JsonKind::number; break;
            case dom::element_type::BOOL: kind = JsonKind::boolean; break;
            case dom::element_type::NULL_VALUE: kind = JsonKind::null; break;
        }
        return SUCCESS;
    }
    error_code null() const { return SUCCESS; }
    error_code integer(std::int64_t& number, IntegerForm& form) const {
        switch (element_.type()) {
            case dom::element_type::INT64: form = IntegerForm::integer; break;
            case dom::element_type::UINT64: form = IntegerForm::outOfRange; return SUCCESS;
            default: form = IntegerForm::nonInteger; return SUCCESS;
        }
        return element_.get_int64().get(number);
    }
    error_code real(double& number) const { return element_.get_double().get(number); }
    error_code boolean(bool& flag) const { return element_.get_bool().get(flag); }
    error_code text(std::string_view& text) const { return element_.get_string().get(text); }
    error_code members(DomMembers& members) const {
        dom::object object;
        const error_code error = element_.get_object().get(object);
        members = DomMembers(object);
        return error;
    }
    error_code elements(DomElements& elements, bool /*counted*/ = false) const {
        dom::array array;
        const error_code error = element_.get_array().get(array);
        elements = DomElements(array);
        return error;
    }
    /// An ignored value needs no walk: the parser has checked it already.
    error_code skip(int /*depth*/) const { return SUCCESS; }

private:
    dom::element element_;
};

inline error_code DomMembers::next(bool& found, std::string_view& key, DomValue& value) {
    found = position_ != end_;
    if (found) {
        key = position_.key();
        value = DomValue(position_.value());
        ++position_;
    }
    return SUCCESS;
}

inline error_code DomElements::next(bool& found, DomValue& value) {
    found = position_ != end_;
    if (found) {
        value = DomValue(*position_);
        ++position_;
    }
    return SUCCESS;
}

error_code kindOf(simdjson::simdjson_result<ondemand::json_type> type, JsonKind& kind) {
    ondemand::json_type read{};
    if (const error_code error = std::move(type).get(read)) return error;
    switch (read) {
        case ondemand::json_type::object: kind = JsonKind::object; break;
        case ondemand::json_type::array: kind = JsonKind::array; break;
        case ondemand::json_type::string: kind = JsonKind::string; break;
        case ondemand::json_type::number: kind = JsonKind::number; break;
        case ondemand::json_type::boolean: kind = JsonKind::boolean; break;
        case ondemand::json_type::null: kind = JsonKind::null; break;
    }
    return SUCCESS;
}

/// A number literal as the DOM reads it: what the on-demand reader refuses is not always invalid.
error_code domNumber(std::string_view literal, double& number) {
    dom::parser parser;
    dom::element element;
    if (const error_code error = parser.parse(literal.data(), literal.size()).get(element)) return error;
    return element.get_double().get(number);
}

/// The text of a string that starts at `text`, just after its opening quote, when it holds no escape;
/// nothing when it does. The reader has checked the document's strings already: each one ends.
std::optional<std::string_view> withoutEscapes(const char* text) {
    const char* end = text;
    while (*end != '"' && *end != '\\') ++end;
    if (*end == '\\') return std::nullopt;
    return std::string_view(text, static_cast<std::size_t>(end - text));
}

class OnDemandValue;

/// The children of an object or array read on demand, one at a time. A child must be read before
/// the next is asked for, since advancing skips whatever of it is left unread.
template <class Container, class Iterator>
class OnDemandChildren {
public:
    error_code start(simdjson::simdjson_result<Container> result) {
        Container container;
        if (const error_code error = std::move(result).get(container)) return error;
        if (const error_code error = container.begin().get(position_)) return error;
        return container.end().get(end_);
    }

protected:
    /// Moves to the next child; false when there is none.
    bool advance() {
        if (started_) ++position_;
        started_ = true;
        return position_ != end_;
    }

    Iterator position_;
    Iterator end_;
    bool started_ = false;
};

class OnDemandMembers : public OnDemandChildren<ondemand::object, ondemand::object_iterator> {
public:
    error_code next(bool& found, std::string_view& key, OnDemandValue& value);
};

class OnDemandElements : public OnDemandChildren<ondemand::array, ondemand::array_iterator> {
public:
    /// Starts on the array after counting its elements, a quick pass over the index, so that the
    /// list they go into is allocated once at its size.
    error_code startCounted(simdjson::simdjson_result<ondemand::array> result) {
        ondemand::array array;
        if (const error_code error = std::move(result).get(array)) return error;
        if (const error_code error = array.count_elements().get(size_)) return error;
        return start(std::move(array));
    }
    std::size_t sizeHint() const { return size_; }
    error_code next(bool& found, OnDemandValue& value);

private:
    std::size_t size_ = 0;
};

/// A value read on demand. The reader checks only what is read, so every value, ignored ones
/// included, is read to the end to refuse what the DOM parser would have refused.
class OnDemandValue {
public:
    using Members = OnDemandMembers;
    using Elements = OnDemandElements;

    OnDemandValue() = default;
    explicit OnDemandValue(ondemand::value value) : value_(value) {}

    error_code kind(JsonKind& kind) { return kindOf(value_.type(), kind); }
    error_code null() {
        bool isNull = false;
        if (const error_code error = value_.is_null().get(isNull)) return error;
        return isNull ? SUCCESS : simdjson::N_ATOM_ERROR;
    }
    error_code integer(std::int64_t& number, IntegerForm& form) {
        form = IntegerForm::integer;
        if (value_.get_int64().get(number) == SUCCESS) return SUCCESS;
        // Reading as a double checks the literal whatever its length; only then does its form count.
        double ignored = 0;
        if (const error_code error = real(ignored)) return error;
        ondemand::number_type type{};
        if (const error_code error = value_.get_number_type().get(type)) return error;
        form = type == ondemand::number_type::floating_point_number ? IntegerForm::nonInteger : IntegerForm::outOfRange;
        return SUCCESS;
    }
    error_code real(double& number) {
        const error_code error = value_.get_double().get(number);
        if (error != simdjson::NUMBER_ERROR) return error;
        // This reader refuses exponents of twenty digits or more, such as 0e92233720368547758077, which
        // the DOM reads (as zero there); the DOM's reading of the literal decides, so both accept alike.
        return domNumber(value_.raw_json_token(), number);
    }
    error_code boolean(bool& flag) { return value_.get_bool().get(flag); }
    error_code text(std::string_view& text) {
        // A string without escapes is read where it lies. Unescaping copies every string into the
        // reader's string buffer, which grows with the whole document's strings until its end.
        if (const auto plain = withoutEscapes(value_.raw_json_token().data() + 1)) {
            // Still taken as a raw string, which copies nothing: a value the reader has not moved
            // past is skipped later as the reader sees fit, and a string followed by a colon would
            // be skipped as a key and its value, so that `"a": "b": {}}` passed for valid.
            ondemand::raw_json_string raw;
            if (const error_code error = value_.get_raw_json_string().get(raw)) return error;
            text = *plain;
            return SUCCESS;
        }
        return value_.get_string().get(text);
    }
    error_code members(OnDemandMembers& members) { return members.start(value_.get_object()); }
    /// The elements, `counted` first for `sizeHint`: worth it for a list of records, not for a
    /// value walked only to be checked, where it would go over nested arrays once per level.
    error_code elements(OnDemandElements& elements, bool counted = false) {
        return counted ? elements.startCounted(value_.get_array()) : elements.start(value_.get_array());
    }

    /// Reads an ignored value whole, as deep as the DOM parser would go; `depth` counts this value.
    error_code skip(int depth) {
        JsonKind kind{};
        if (const error_code error = this->kind(kind)) return error;
        bool found = false;
        OnDemandValue inner;
        switch (kind) {
            case JsonKind::object: {
                if (depth > maximumDepth) return simdjson::DEPTH_ERROR;
                OnDemandMembers members;
                std::string_view key;
                if (const error_code error = this->members(members)) return error;
                for (;;) {
                    if (const error_code error = members.next(found, key, inner)) return error;
                    if (!found) return SUCCESS;
                    if (const error_code error = inner.skip(depth + 1)) return error;
                }
            }
            case JsonKind::array: {
                if (depth > maximumDepth) return simdjson::DEPTH_ERROR;
                OnDemandElements elements;
                if (const error_code error = this->elements(elements)) return error;
                for (;;) {
                    if (const error_code error = elements.next(found, inner)) return error;
                    if (!found) return SUCCESS;
                    if (const error_code error = inner.skip(depth + 1)) return error;
                }
            }
            case JsonKind::string: {
                std::string_view ignored;
                return text(ignored);
            }
            case JsonKind::number: {
                double ignored = 0;
                return real(ignored);
            }
            case JsonKind::boolean: {
                bool ignored = false;
                return boolean(ignored);
            }
            case JsonKind::null: return null();
        }
        return SUCCESS;
    }

private:
    ondemand::value value_;
};

error_code OnDemandMembers::next(bool& found, std::string_view& key, OnDemandValue& value) {
    found = advance();
    if (!found) return SUCCESS;
    ondemand::field field;
    if (const error_code error = (*position_).get(field)) return error;
    if (const auto plain = withoutEscapes(field.key().raw())) {
        key = *plain;
    } else if (const error_code error = field.unescaped_key().get(key)) {
        return error;
    }
    value = OnDemandValue(field.value());
    return SUCCESS;
}

error_code OnDemandElements::next(bool& found, OnDemandValue& value) {
    found = advance();
    if (!found) return SUCCESS;
    ondemand::value element;
    if (const error_code error = (*position_).get(element)) return error;
    value = OnDemandValue(element);
    return SUCCESS;
}

/// The top of a document read on demand, which the reader handles apart from the values inside.
class OnDemandRoot {
public:
    using Members = OnDemandMembers;

    explicit OnDemandRoot(ondemand::document& document) : document_(document) {}
    error_code kind(JsonKind& kind) { return kindOf(document_.type(), kind); }
    error_code members(OnDemandMembers& members) { return members.start(document_.get_object()); }

private:
    ondemand::document& document_;
};

/// Fills records from one reading of a document, walking the field tables. Stops at the first
/// mismatch and leaves the reason and path in the trail.
template <class Json>
class Decoder {
public:
    /// `elementRead`, when given, is called after each element of a list of records.
    explicit Decoder(FailureTrail& trail, std::function<void()> elementRead = {})
        : trail_(trail), elementRead_(std::move(elementRead)) {}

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
        typename Json::Elements elements;
        if (!check(json.elements(elements, true))) return false;
        auto& list = slot.emplace();
        list.reserve(elements.sizeHint());
        for (std::size_t index = 0;; ++index) {
            bool found = false;
            Json element;
            if (!check(elements.next(found, element))) return false;
            if (!found) return true;
            if (!decodeRecord(element, list.emplace_back(), depth + 1)) {
                trail_.leaveElement(index);
                return false;
            }
            if (elementRead_) elementRead_();
        }
    }

    bool check(error_code error) { return error == SUCCESS || trail_.reject(error); }

    bool wrongKind(std::string_view expected, JsonKind found) {
        return trail_.reject("expected " + std::string(expected) + ", found " + std::string(describe(found)));
    }

    FailureTrail& trail_;
    std::function<void()> elementRead_;
    std::string keyBuffer_;
};

/// Hands the pages of a document that the on-demand reader has gone past back to the system: the
/// reader never looks back, and the records hold their own copies of what they need, so a large
/// document and its records are never held whole at once. Done in steps of a few pages at least,
/// each a system call.
class PagesBehind {
public:
    explicit PagesBehind(std::string& bytes)
        : released_(alignDown(bytes.data() + pageSize - 1)), end_(bytes.data() + bytes.size()) {}

    /// Lets go of the whole pages before `position`, a place in the document.
    void releaseBefore(const char* position) {
        char* const upTo = alignDown(std::min(position, end_));
        if (upTo - released_ < step) return;
        ::madvise(released_, static_cast<std::size_t>(upTo - released_), MADV_DONTNEED);
        released_ = upTo;
    }

private:
    static constexpr std::ptrdiff_t step = 1 << 20;
    static inline const std::uintptr_t pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));

    static char* alignDown(const char* position) {
        return reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(position) & ~(pageSize - 1));
    }

    char* released_;
    const char* end_;
};

/// Decodes `json` with the on-demand reader, for large documents and those holding integers beyond 64 bits.
DecodeResult decodeOnDemand(std::string_view json, std::size_t paddingAvailable, PagesBehind* behind = nullptr) {
    simdjson::padded_string copy;
    simdjson::padded_string_view bytes(json.data(), json.size(), json.size() + paddingAvailable);
    if (paddingAvailable < simdjson::SIMDJSON_PADDING) {
        copy = simdjson::padded_string(json);
        bytes = copy;
    }
    FailureTrail trail;
    ondemand::parser parser;
    ondemand::document document;
    // The reader counts the top-level object as 1 and keeps its depth below the limit it is given.
    error_code error = parser.allocate(bytes.length(), maximumDepth + 1);
    if (error == SUCCESS) error = parser.iterate(bytes).get(document);
    if (error != SUCCESS) {
        trail.reject(error);
        return std::move(trail).failure();
    }
    Snapshot snapshot;
    OnDemandRoot root(document);
    const auto elementRead = [&] {
        const char* position = nullptr;
        if (document.current_location().get(position) == SUCCESS) behind->releaseBefore(position);
    };
    Decoder<OnDemandValue> decoder(trail, behind ? std::function<void()>(elementRead) : nullptr);
    if (!decoder.decodeRecord(root, snapshot, 1)) return std::move(trail).failure();
    // The reader stops after the top-level object; anything left after it is not part of the document.
    if (document.current_location().error() != simdjson::OUT_OF_BOUNDS) {
        trail.reject(simdjson::TRAILING_CONTENT);
        return std::move(trail).failure();
    }
    return snapshot;
}

/// Whether the DOM refused a document for what may be an integer beyond 64 bits, which a real field
/// accepts: older simdjson (Debian 12's) reports such an integer as a malformed number, which the
/// on-demand reader then tells apart, newer ones (Debian 13's) as a big integer. Asked of the type,
/// so that it compiles against either.
template <class Code>
constexpr bool mayHoldABigInteger(Code error) {
    if constexpr (requires { Code::BIGINT_ERROR; }) {
        if (error == Code::BIGINT_ERROR) return true;
    }
    return error == Code::NUMBER_ERROR;
}

/// Decodes with `parser`, whose buffers hold the document's tape until it parses another.
DecodeResult decodeWith(dom::parser& parser, std::string_view json, std::size_t paddingAvailable) {
    dom::element top;
    const error_code error =
        parser.parse(json.data(), json.size(), paddingAvailable < simdjson::SIMDJSON_PADDING).get(top);
    // The DOM cannot hold integers beyond 64 bits, though a real field accepts them. The on-demand
    // reader reads them, at a cost only these documents pay.
    if (mayHoldABigInteger(error)) return decodeOnDemand(json, paddingAvailable);
    FailureTrail trail;
    if (error != SUCCESS) {
        trail.reject(error);
        return std::move(trail).failure();
    }
    Snapshot snapshot;
    DomValue root(top);
    if (!Decoder<DomValue>(trail).decodeRecord(root, snapshot, 1)) return std::move(trail).failure();
    return snapshot;
}

/// Whether `json` starts with a byte-order mark, which no JSON text does. Newer simdjson skips one
/// and older ones refuse it; the decoder refuses it whatever the version.
bool startsWithByteOrderMark(std::string_view json) { return json.starts_with("\xEF\xBB\xBF"); }

DecodeFailure byteOrderMarkFailure() { return {"$", "not valid JSON: a byte-order mark before the document"}; }

}  // namespace

DecodeResult decodeSnapshot(std::string_view json, std::size_t paddingAvailable) {
    if (startsWithByteOrderMark(json)) return byteOrderMarkFailure();
    // A large document is read on demand straight into the records: the DOM's tape and strings would
    // weigh more than the document itself, on top of it and the records. Both readers accept the same
    // documents but word some reasons apart, so one rejected this way is read again the DOM's way, to
    // be refused as it always was.
    if (json.size() >= onDemandFrom) {
        DecodeResult result = decodeOnDemand(json, paddingAvailable);
        if (std::holds_alternative<Snapshot>(result)) return result;
    }
    // One parser per thread: reusing its buffers makes repeated decoding several times faster. They
    // grow to a few times the largest document read, so a parser that met a huge one is let go
    // rather than holding hundreds of megabytes for the rest of a long-lived host's life.
    thread_local dom::parser parser;
    DecodeResult result = decodeWith(parser, json, paddingAvailable);
    if (parser.capacity() > retainedParserCapacity) parser = dom::parser{};
    return result;
}

std::optional<Snapshot> decodeSnapshotOrNothing(std::string_view json, std::size_t paddingAvailable) {
    DecodeResult result = decodeSnapshot(json, paddingAvailable);
    if (auto* snapshot = std::get_if<Snapshot>(&result)) return std::move(*snapshot);
    return std::nullopt;
}

std::optional<Snapshot> decodeSnapshotUsingUp(std::string&& bytes) {
    const std::size_t paddingAvailable = bytes.capacity() - bytes.size();
    if (bytes.size() < onDemandFrom || startsWithByteOrderMark(bytes)) {
        return decodeSnapshotOrNothing(bytes, paddingAvailable);
    }
    // Without the padding the reader works on a copy, whose pages are not these.
    PagesBehind behind(bytes);
    PagesBehind* const releasing = paddingAvailable >= simdjson::SIMDJSON_PADDING ? &behind : nullptr;
    // Both readers refuse the same documents; no reason is wanted here, so no second reading either.
    DecodeResult result = decodeOnDemand(bytes, paddingAvailable, releasing);
    bytes = {};
    if (auto* snapshot = std::get_if<Snapshot>(&result)) return std::move(*snapshot);
    return std::nullopt;
}

std::size_t decodePaddingBytes() { return simdjson::SIMDJSON_PADDING; }

}  // namespace kelda
