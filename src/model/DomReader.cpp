#include "model/DomReader.hpp"

#include "model/OnDemandReader.hpp"
#include "model/RecordDecoder.hpp"

namespace kelda {

namespace {

namespace dom = simdjson::dom;
using decoding::error_code;
using decoding::FailureTrail;
using decoding::IntegerForm;
using decoding::JsonKind;
using simdjson::SUCCESS;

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
DecodeResult decodeWith(dom::parser& parser, std::string_view json, std::size_t paddingAvailable,
                        const KeptItems& kept) {
    dom::element top;
    const error_code error =
        parser.parse(json.data(), json.size(), paddingAvailable < simdjson::SIMDJSON_PADDING).get(top);
    // The DOM cannot hold integers beyond 64 bits, though a real field accepts them. The on-demand
    // reader reads them, at a cost only these documents pay.
    if (mayHoldABigInteger(error)) return decodeOnDemand(json, paddingAvailable, kept);
    FailureTrail trail;
    if (error != SUCCESS) {
        trail.reject(error);
        return std::move(trail).failure();
    }
    Snapshot snapshot;
    DomValue root(top);
    if (!decoding::Decoder<DomValue>(trail, kept).decodeRecord(root, snapshot, 1)) return std::move(trail).failure();
    return snapshot;
}

}  // namespace

DecodeResult decodeWithDom(std::string_view json, std::size_t paddingAvailable, const KeptItems& kept) {
    // One parser per thread: reusing its buffers makes repeated decoding several times faster. They
    // grow to a few times the largest document read, so a parser that met a huge one is let go
    // rather than holding hundreds of megabytes for the rest of a long-lived host's life.
    thread_local dom::parser parser;
    DecodeResult result = decodeWith(parser, json, paddingAvailable, kept);
    if (parser.capacity() > retainedParserCapacity) parser = dom::parser{};
    return result;
}

}  // namespace kelda
