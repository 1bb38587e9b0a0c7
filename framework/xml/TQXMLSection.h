#pragma once

#include <string>

class TQXMLNode;

// A minimal sequential reader for the framework's own XML texts. The text is normalised once
// (declaration, comments and the drop characters removed); elements are then taken strictly in order
// from the front. No attributes, entities, self-closing tags or same-name nesting: arbitrary XML is
// not its business, but any text is read without fault.
class TQXMLSection {
public:
    // Drop characters and declaration the framework passes to every section.
    static constexpr const char* kDropCharacters = "\t\r\n";
    static constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

    // A null text or null drop set / declaration counts as empty.
    TQXMLSection(const char* text, const char* dropCharacters, const char* declaration);
    TQXMLSection(const TQXMLNode& node, const char* dropCharacters, const char* declaration);
    virtual ~TQXMLSection() = default;

    // Takes "<name>...</name>" from the front of the remaining text; node (may be null) receives the
    // content. On failure nothing changes.
    bool takeElement(const char* name, TQXMLNode* node);
    bool isEmpty() const { return position_ >= text_.size(); }
    std::string getText() const { return text_.substr(position_); }

    // The normalising step on its own.
    static std::string normalise(const char* text, const char* dropCharacters, const char* declaration);

private:
    // The remaining text starts at position_; taking an element only moves it, so reading a long
    // list stays linear.
    std::string text_;
    std::string::size_type position_ = 0;
};
