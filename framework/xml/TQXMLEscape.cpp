/*
 * Converts text to and from XML form using one table of five characters and their entity
 * references, so escaping and unescaping stay in step. Escaping swaps each listed character for
 * its reference; unescaping, at each '&', tries the references in table order and copies the
 * character unchanged when none matches.
 */
#include "framework/xml/TQXMLEscape.h"

#include <cstring>

namespace {

struct Entity {
    char character;
    const char* reference;
};
constexpr Entity kEntities[] = {
    {'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'\'', "&apos;"}, {'"', "&quot;"},
};

} // namespace

std::string TQXMLEscape(const std::string& text) {
    std::string out;
    // The input size is only a lower bound, since every character yields at least one.
    out.reserve(text.size());
    for (const char c : text) {
        const char* reference = nullptr;
        for (const Entity& entity : kEntities)
            if (entity.character == c) reference = entity.reference;
        if (reference != nullptr)
            out += reference;
        else
            out.push_back(c);
    }
    return out;
}

std::string TQXMLUnescape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::string::size_type i = 0; i < text.size();) {
        bool replaced = false;
        if (text[i] == '&') {
            for (const Entity& entity : kEntities) {
                const std::string::size_type length = std::strlen(entity.reference);
                // compare clamps the count to the text's end, so a cut-off "&am" at the end fails
                // to match and is copied as it stands.
                if (text.compare(i, length, entity.reference) == 0) {
                    out.push_back(entity.character);
                    i += length;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) out.push_back(text[i++]);
    }
    return out;
}
