#include "model/RecordDecoder.hpp"

#include <nlohmann/json.hpp>

namespace kelda::decoding {

namespace {

bool isIdentifier(std::string_view key) {
    const auto isStart = [](char byte) {
        return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || byte == '_';
    };
    const auto isPart = [&](char byte) { return isStart(byte) || (byte >= '0' && byte <= '9'); };
    return !key.empty() && isStart(key.front()) && std::all_of(key.begin() + 1, key.end(), isPart);
}

}  // namespace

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

bool FailureTrail::reject(std::string reason) {
    reason_ = std::move(reason);
    return false;
}

bool FailureTrail::reject(error_code error) {
    if (error == simdjson::DEPTH_ERROR) return reject("nested too deep");
    return reject("not valid JSON: " + std::string(simdjson::error_message(error)));
}

void FailureTrail::leaveMember(std::string_view key) {
    if (isIdentifier(key)) {
        segments_.push_back("." + std::string(key));
    } else {
        const auto quoted =
            nlohmann::json(std::string(key)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        segments_.push_back("[" + quoted + "]");
    }
}

DecodeFailure FailureTrail::failure() && {
    std::string path = "$";
    for (auto segment = segments_.rbegin(); segment != segments_.rend(); ++segment) path += *segment;
    return {std::move(path), std::move(reason_)};
}

}  // namespace kelda::decoding
