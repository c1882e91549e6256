#include "fuzz/FuzzInvariant.hpp"
#include "fuzz/FuzzTargets.hpp"
#include "style/AppLink.hpp"
#include "style/ClockText.hpp"
#include "style/HexColor.hpp"

namespace kelda {

namespace {

bool isUnit(double component) { return component >= 0 && component <= 1; }

}  // namespace

// Each helper takes one text from the snapshot whole, so each gets the whole input: a mutation that
// matters to one (a Unicode blank, a sign, a colon) reaches the others too, and no byte is spent
// choosing between them.
void fuzzStyleText(std::string_view input) {
    const Color color = hexColor(input);
    requireInvariant(isUnit(color.red) && isUnit(color.green) && isUnit(color.blue) && color.opacity == 1,
                     "a hex colour is opaque, with every component between 0 and 1");

    const Url link = appLink(input);
    requireInvariant(link.scheme() == "kelda" && link.text().starts_with("kelda:///"),
                     "an app link always opens a path in the host app");

    const std::optional<std::string> time = clock(input);
    requireInvariant(time && (*time == input || time->ends_with(" AM") || time->ends_with(" PM")),
                     "clock text is the time in 12 hours, or the text as written");
}

}  // namespace kelda
