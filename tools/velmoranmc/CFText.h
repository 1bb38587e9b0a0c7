#pragma once

#include <string>

#include "sdk/corefoundation/CFString.h"

namespace velmoranmc {

// UTF-8 copy of a string object; empty for null or a non-string.
std::string toStdString(CFTypeRef string);

// A new string object (the caller releases it); null when the text is not valid UTF-8.
CFStringRef createCFString(const std::string& text);

} // namespace velmoranmc
