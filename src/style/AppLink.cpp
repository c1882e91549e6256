#include "style/AppLink.hpp"

#include <cassert>
#include <string>

namespace kelda {

namespace {

constexpr std::string_view linkPrefix = "kelda://";
constexpr std::string_view homePath = "/home";

}  // namespace

Url appLink(std::optional<std::string_view> path) {
    // The path is taken as written; the URI parser alone decides whether it is acceptable.
    const std::string_view chosen = path && path->starts_with('/') ? *path : homePath;
    if (auto url = Url::parse(std::string(linkPrefix) + std::string(chosen))) {
        return *std::move(url);
    }
    auto home = Url::parse(std::string(linkPrefix) + std::string(homePath));
    assert(home && "the home link is always a valid URL");
    return *std::move(home);
}

}  // namespace kelda
