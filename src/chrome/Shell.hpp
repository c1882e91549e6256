#pragma once

#include "platform/Environment.hpp"
#include "platform/View.hpp"

namespace kelda {

/// The container of every face: stretches it over the widget from the top-leading corner, gives its
/// text the `ink` colour, and hands the host the `canvas` colour as the widget's background.
View shell(ColorScheme scheme, View content);

}  // namespace kelda
