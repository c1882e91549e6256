#include "model/OnDemandReader.hpp"

#include "model/RecordDecoder.hpp"

namespace kelda {

namespace {

namespace dom = simdjson::dom;
namespace ondemand = simdjson::ondemand;
using decoding::error_code;
using decoding::FailureTrail;
using decoding::IntegerForm;
using decoding::JsonKind;
using decoding::maximumDepth;
using simdjson::SUCCESS;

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

}  // namespace

DecodeResult decodeOnDemand(std::string_view json, std::size_t paddingAvailable, const KeptItems& kept) {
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
    decoding::Decoder<OnDemandValue> decoder(trail, kept);
    if (!decoder.decodeRecord(root, snapshot, 1)) return std::move(trail).failure();
    // The reader stops after the top-level object; anything left after it is not part of the document.
    if (document.current_location().error() != simdjson::OUT_OF_BOUNDS) {
        trail.reject(simdjson::TRAILING_CONTENT);
        return std::move(trail).failure();
    }
    return snapshot;
}

}  // namespace kelda
