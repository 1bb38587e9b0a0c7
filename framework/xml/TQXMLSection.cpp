#include "framework/xml/TQXMLSection.h"

#include <cstring>

#include "framework/xml/TQXMLNode.h"

namespace {

const char* orEmpty(const char* text) {
    return text != nullptr ? text : "";
}

// Removes every "<!-- ... -->" in one pass. The end is searched after the start, so a stray "-->"
// before the first "<!--" cannot stall the reading; an unterminated comment stays in the text. What
// was kept so far is checked for a "<!--" at its end, so one formed by the join around a removed
// comment goes as well. Erasing in place would move the rest of the text once per comment: a text
// made of comments would take quadratic time.
std::string withoutComments(const std::string& text) {
    static constexpr char kOpen[] = "<!--";
    static constexpr char kClose[] = "-->";
    constexpr std::string::size_type kOpenLength = 4, kCloseLength = 3;
    std::string kept;
    kept.reserve(text.size());
    std::string::size_type at = 0;
    while (at < text.size()) {
        kept.push_back(text[at++]);
        if (kept.size() < kOpenLength || kept.compare(kept.size() - kOpenLength, kOpenLength, kOpen) != 0)
            continue;
        const auto end = text.find(kClose, at);
        if (end == std::string::npos) break;
        kept.resize(kept.size() - kOpenLength);
        at = end + kCloseLength;
    }
    kept.append(text, at, std::string::npos);
    return kept;
}

} // namespace

std::string TQXMLSection::normalise(const char* text, const char* dropCharacters, const char* declaration) {
    std::string work = orEmpty(text);
    const std::string decl = orEmpty(declaration);
    if (!decl.empty()) {
        const auto at = work.find(decl);
        if (at != std::string::npos) work.erase(at, decl.size());
    }
    work = withoutComments(work);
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
