#pragma once

#include <string>
#include <string_view>

// Lower case for ASCII letters only: what is folded here (identifiers, file extensions, option words,
// port symbols) must not change with the user's locale.
constexpr char TQAsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string TQAsciiLowered(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = TQAsciiLower(c);
    return out;
}
