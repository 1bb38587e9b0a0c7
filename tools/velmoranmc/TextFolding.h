#pragma once

#include <string>

namespace velmoranmc {

// A name as the user may type it: ASCII lower case, blanks at the ends dropped, each inner run of
// blanks one space. Parameter and preset names compare in this form.
std::string foldedName(const std::string& text);

} // namespace velmoranmc
