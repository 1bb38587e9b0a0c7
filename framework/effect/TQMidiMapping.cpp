/*
 * Converts the effect's controller-to-parameter map to XML text and back. Saving snapshots all
 * entries and returns -1 when none is mapped. Otherwise it writes a Map element for each
 * controller whose parameter is valid and has a printable four-character identifier. Loading reads
 * the elements in the fixed order they were written. It refuses a document whose Identifier lacks
 * the product name, and it stores the map only after the whole list is read.
 */
#include <atomic>
#include <cstring>
#include <string>

#include "framework/effect/TQControllerMapEntry.h"
#include "framework/effect/TQEffectBase.h"
#include "framework/xml/TQXMLEscape.h"
#include "framework/xml/TQXMLNode.h"
#include "framework/xml/TQXMLSection.h"

// The controller map's XML text form: written by concatenation, read back by the sequential reader,
// so the element order is fixed.

namespace {

constexpr char kRootElement[] = "TQMidiControllerMapping";

// The identifier's four characters; false when one of them cannot stand in the text.
bool identifierText(int32_t id, std::string& out) {
    // Takes printable ASCII only (0x20 to 0x7E), most significant byte first; for example
    // TQFourCC("Gain") gives "Gain".
    const uint32_t bits = static_cast<uint32_t>(id);
    out.clear();
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((bits >> shift) & 0xFF);
        if (c < 0x20 || c > 0x7E) return false;
        out.push_back(c);
    }
    return true;
}

// Reads only the first four characters, so the caller must pass text of at least four; any further
// characters are ignored.
int32_t identifierFromText(const std::string& text) {
    uint32_t bits = 0;
    for (size_t i = 0; i < 4; ++i)
        bits = (bits << 8) | static_cast<uint8_t>(text[i]);
    return static_cast<int32_t>(bits);
}

} // namespace

int32_t TQEffectBase::saveMidiMapping(char* buffer, int32_t size) {
    // Snapshots every entry first, so the emptiness test and the written list see the same values.
    int32_t map[kNumControllers];
    bool empty = true;
    for (int32_t c = 0; c < kNumControllers; ++c) {
        map[c] = TQControllerMapEntry::load(controllerMap_[c]);
        if (map[c] != -1) empty = false;
    }
    if (empty) return -1;

    const char* productName = getProductName();
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    text += std::string("<") + kRootElement + ">\n";
    text += "\t<Identifier>" + TQXMLEscape(productName != nullptr ? productName : "") + "</Identifier>\n";
    text += "\t<MappingList>\n";
    std::string id;
    for (int32_t c = 0; c < kNumControllers; ++c) {
        if (!isValidIndex(map[c]) || !identifierText(getParameterID(map[c]), id)) continue;
        text += "\t\t<Map>\n";
        text += "\t\t\t<ControllerIndex>" + std::to_string(c) + "</ControllerIndex>\n";
        text += "\t\t\t<ParameterID>" + TQXMLEscape(id) + "</ParameterID>\n";
        text += "\t\t</Map>\n";
    }
    text += "\t</MappingList>\n";
    text += std::string("</") + kRootElement + ">";

    const int32_t length = static_cast<int32_t>(text.size());
    // The length excludes the terminator, so a caller sizing its buffer from this result needs one
    // byte more for it.
    if (buffer == nullptr) return length;
    // The map may have grown since the caller asked for the length: never write past its buffer.
    if (size < length) {
        if (size > 0) buffer[0] = 0;
        return 0;
    }
    std::memcpy(buffer, text.data(), static_cast<size_t>(length));
    if (length < size) buffer[length] = 0;
    return length;
}

bool TQEffectBase::loadMidiMapping(const char* xml) {
    // Rejects text longer than kMaxMidiMappingLength; strnlen stops one past the limit, so an
    // oversized buffer is not scanned to its end.
    if (xml == nullptr || strnlen(xml, kMaxMidiMappingLength + 1) > kMaxMidiMappingLength) return false;
    const char* drop = TQXMLSection::kDropCharacters;
    const char* declaration = TQXMLSection::kDeclaration;

    TQXMLSection document(xml, drop, declaration);
    TQXMLNode root;
    if (!document.takeElement(kRootElement, &root)) return false;
    TQXMLSection content(root, drop, declaration);
    TQXMLNode identifier;
    if (!content.takeElement("Identifier", &identifier)) return false;
    const char* productName = getProductName();
    // This is a substring test: the Identifier passes when it contains the product name anywhere,
    // and any Identifier passes when there is no name.
    if (TQXMLUnescape(identifier.getText()).find(productName != nullptr ? productName : "") ==
        std::string::npos)
        return false;
    TQXMLNode list;
    if (!content.takeElement("MappingList", &list)) return false;

    // Every controller not named in the list ends up as -1, so loading replaces the whole map
    // rather than merging into it.
    int32_t scratch[kNumControllers];
    for (int32_t& entry : scratch)
        entry = -1;
    TQXMLSection maps(list, drop, declaration);
    TQXMLNode map;
    while (maps.takeElement("Map", &map)) {
        TQXMLSection fields(map, drop, declaration);
        TQXMLNode controllerNode, idNode;
        // A Map without both fields is skipped; each pass consumes one element, so reading ends.
        if (!fields.takeElement("ControllerIndex", &controllerNode) ||
            !fields.takeElement("ParameterID", &idNode))
            continue;
        const int controller = controllerNode.asInt();
        if (controller < 0 || controller >= kNumControllers) continue;
        // Fewer than four characters cannot be an identifier.
        const std::string idText = TQXMLUnescape(idNode.getText());
        if (idText.size() < 4) continue;
        // When a controller appears twice, the later valid entry wins; an identifier that no
        // parameter answers to is skipped.
        const int32_t index = getParameterIndex(identifierFromText(idText));
        if (isValidIndex(index)) scratch[controller] = index;
    }
    for (int32_t c = 0; c < kNumControllers; ++c)
        TQControllerMapEntry::store(controllerMap_[c], scratch[c]);
    return true;
}
