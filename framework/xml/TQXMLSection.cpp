#include "framework/xml/TQXMLSection.h"

#include <cstring>

#include "framework/xml/TQXMLNode.h"

namespace {

const char* orEmpty(const char* text) {
    return text != nullptr ? text : "";
}

// Removes every "<!-- ... -->". The end is searched after the start, so a stray "-->" before the
// first "<!--" cannot stall the loop; an unterminated comment stays in the text.
void removeComments(std::string& text) {
    static constexpr char kOpen[] = "<!--";
    static constexpr char kClose[] = "-->";
    std::string::size_type from = 0;
    for (;;) {
        const auto start = text.find(kOpen, from);
        if (start == std::string::npos) return;
        const auto end = text.find(kClose, start + 4);
        if (end == std::string::npos) return;
        text.erase(start, end + 3 - start);
        // Only the join can form a new "<!--": everything before it was searched already.
        from = start >= 3 ? start - 3 : 0;
    }
}

} // namespace

std::string TQXMLSection::normalise(const char* text, const char* dropCharacters, const char* declaration) {
    std::string work = orEmpty(text);
    const std::string decl = orEmpty(declaration);
    if (!decl.empty()) {
        const auto at = work.find(decl);
        if (at != std::string::npos) work.erase(at, decl.size());
    }
    removeComments(work);
    const char* drop = orEmpty(dropCharacters);
    std::string out;
    out.reserve(work.size());
    for (const char c : work)
        if (c == 0 || std::strchr(drop, c) == nullptr) out.push_back(c);
    return out;
}

TQXMLSection::TQXMLSection(const char* text, const char* dropCharacters, const char* declaration)
    : text_(normalise(text, dropCharacters, declaration)) {}

TQXMLSection::TQXMLSection(const TQXMLNode& node, const char* dropCharacters, const char* declaration)
    : text_(normalise(node.getText(), dropCharacters, declaration)) {}

bool TQXMLSection::takeElement(const char* name, TQXMLNode* node) {
    if (name == nullptr) return false;
    const std::string open = std::string("<") + name + ">";
    const std::string close = std::string("</") + name + ">";
    if (text_.compare(position_, open.size(), open) != 0) return false;
    const auto contentStart = position_ + open.size();
    // The first closing tag of the remaining text ends the element.
    const auto closeAt = text_.find(close, position_);
    if (closeAt == std::string::npos || closeAt < contentStart) return false;
    if (node != nullptr) node->setText(text_.substr(contentStart, closeAt - contentStart));
    position_ = closeAt + close.size();
    return true;
}
