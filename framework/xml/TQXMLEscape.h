#pragma once

#include <string>

// Texts written between tags or into attribute values: & < > ' " become entity references.
std::string TQXMLEscape(const std::string& text);
// The reverse for those five references; anything else (including unknown references) stays as it is.
std::string TQXMLUnescape(const std::string& text);
