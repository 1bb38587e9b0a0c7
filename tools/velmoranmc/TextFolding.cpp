/*
 * Folds a name character by character, lowering ASCII letters and collapsing blanks.
 */
#include "tools/velmoranmc/TextFolding.h"

#include "framework/base/TQAsciiCase.h"

namespace velmoranmc {

std::string foldedName(const std::string& text) {
    std::string out;
    bool blank = false;
    for (char c : text) {
        if (c == ' ' || c == '\t') {
            // Leading blanks set nothing, and a trailing run is never followed by a character, so
            // it adds no space.
            blank = !out.empty();
            continue;
        }
        if (blank) out.push_back(' ');
        blank = false;
        out.push_back(TQAsciiLower(c));
    }
    return out;
}

} // namespace velmoranmc
