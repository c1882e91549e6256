#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Environment.hpp"
#include "platform/TimelineProvider.hpp"
#include "platform/View.hpp"

namespace kelda {

/// One widget as the host sees it: its identity, its provider, its face and its gallery texts.
template <TimelineProvider Provider>
struct StaticConfiguration {
    using Entry = typename Provider::Entry;
    /// Builds the face of an entry for the environment the host draws it in.
    using Content = std::function<View(const Entry&, const Environment&)>;

    std::string kind;
    Provider provider;
    Content content;
    /// Gallery title and text, both localizable keys.
    std::string displayName;
    std::string description;
    std::vector<WidgetFamily> supportedFamilies;

    StaticConfiguration configurationDisplayName(std::string name) const {
        StaticConfiguration copy = *this;
        copy.displayName = std::move(name);
        return copy;
    }

    StaticConfiguration withDescription(std::string text) const {
        StaticConfiguration copy = *this;
        copy.description = std::move(text);
        return copy;
    }

    StaticConfiguration withSupportedFamilies(std::vector<WidgetFamily> families) const {
        StaticConfiguration copy = *this;
        copy.supportedFamilies = std::move(families);
        return copy;
    }
};

/// Whatever takes the widget host's place: it receives the bundle's widgets and returns when done.
template <TimelineProvider Provider>
using WidgetHost = std::function<void(const std::vector<StaticConfiguration<Provider>>&)>;

/// A bundle: a type whose `body` lists its widgets' configurations in order.
template <class Bundle>
concept WidgetBundle = requires(const Bundle& bundle) {
    typename Bundle::Provider;
    { bundle.body() } -> std::same_as<std::vector<StaticConfiguration<typename Bundle::Provider>>>;
};

/// The extension's entry point: hands the bundle to the host and returns 0 when the host returns.
template <WidgetBundle Bundle>
int widgetBundleMain(const WidgetHost<typename Bundle::Provider>& host) {
    host(Bundle{}.body());
    return 0;
}

}  // namespace kelda
