#include "framework/xml/TQXMLNode.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

bool isBlank(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

} // namespace

int TQXMLNode::asInt() const {
    const char* p = text_.c_str();
    while (isBlank(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    // Accumulate towards the sign's side so INT_MIN is reachable; saturate instead of overflowing.
    long long value = 0;
    while (*p >= '0' && *p <= '9') {
        const int digit = *p++ - '0';
        if (value < static_cast<long long>(INT_MAX) + 1) value = value * 10 + digit;
    }
    if (negative) return value > static_cast<long long>(INT_MAX) ? INT_MIN : static_cast<int>(-value);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

double TQXMLNode::asDouble() const {
    if (text_.empty()) return std::numeric_limits<double>::quiet_NaN();
    const char* p = text_.c_str();
    const char* end = p + text_.size();
    while (p < end && isBlank(*p))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    if (p < end && (*p == '+' || *p == '-')) return 0.0;
    // from_chars reads the same decimal and exponent forms as atof but never looks at the locale.
    double value = 0.0;
    const auto result = std::from_chars(p, end, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: atof answers infinity or zero.
        value = std::strtod(p, nullptr);
    } else if (result.ec != std::errc()) {
        value = 0.0;
    }
    return negative ? -value : value;
}

bool TQXMLNode::asBool() const {
    return text_ == "true" || text_ == "TRUE" || text_ == "yes" || text_ == "YES" || text_ == "1";
}
