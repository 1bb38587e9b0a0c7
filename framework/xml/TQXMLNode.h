#pragma once

#include <string>

// The content of one element: everything between its opening and closing tag.
class TQXMLNode {
public:
    TQXMLNode() = default;
    virtual ~TQXMLNode() = default;

    void setText(const std::string& text) { text_ = text; }
    // 0 for empty content, else the decimal integer prefix (leading blanks, optional sign, digits);
    // values beyond the int range saturate.
    int asInt() const;
    // A quiet NaN for empty content, else the longest leading decimal number; independent of the locale.
    double asDouble() const;
    // True exactly for "true", "TRUE", "yes", "YES" and "1".
    bool asBool() const;
    const char* getText() const { return text_.c_str(); }
    bool isEmpty() const { return text_.empty(); }

private:
    std::string text_;
};
