#pragma once

#include <string>
#include <vector>

namespace kelda {

/// Says `parts` (texts of one element, in reading order) as one sentence for assistive technology.
/// A spaced middle dot within a part separates as a comma does, since a screen reader would read
/// the dot aloud; a middle dot inside a word (Catalan "col·lega") stays. Blank parts, and parts
/// that another part already says word for word ("Vela" beside "Vela drafted this"), are left
/// out; the rest are joined with ", ", or with a space after one that ends a sentence. Bidi
/// isolates, which only steer how a line is drawn, are dropped.
std::string spokenSentence(const std::vector<std::string>& parts);

}  // namespace kelda
