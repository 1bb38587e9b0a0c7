/*
 * Checks property list data before a full parse, refusing input that nests deeper than a limit,
 * holds too many nodes, or has a NUL in text. The XML check scans tags and counts opening and
 * closing array and dict tags without parsing. The binary check validates the trailer and then
 * walks the object graph with an explicit stack. It stores each finished object's depth and
 * expanded node count so that shared objects are measured once, and it marks objects still being
 * walked so that cycles are refused.
 */
#include "sdk/corefoundation/internal/CFPlistShape.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace {

size_t findText(std::string_view text, size_t from, std::string_view what) {
    return from > text.size() ? std::string_view::npos : text.find(what, from);
}

// Reads size bytes, most significant first; e.g. {0x01, 0x02} gives 258.
uint64_t readBigEndian(const uint8_t* p, unsigned size) {
    uint64_t value = 0;
    for (unsigned i = 0; i < size; ++i)
        value = (value << 8) | p[i];
    return value;
}

} // namespace

bool cfXmlPlistWithinLimits(const char* data, size_t length, unsigned maxDepth) {
    std::string_view text(data, length);
    // No XML text holds a NUL byte, and libplist aborts on a dictionary key holding one.
    if (text.find('\0') != std::string_view::npos) return false;
    const auto npos = std::string_view::npos;
    size_t depth = 0;
    size_t i = 0;
    while (i < text.size()) {
        size_t open = text.find('<', i);
        if (open == npos) break;
        i = open + 1;
        std::string_view rest = text.substr(i);
        // Comments, CDATA sections and processing instructions are skipped whole, so tags quoted
        // inside them are not counted.
        if (rest.starts_with("!--") || rest.starts_with("![CDATA[") || rest.starts_with("?")) {
            std::string_view close = rest.starts_with("!--") ? "-->" : rest.starts_with("?") ? "?>" : "]]>";
            size_t end = findText(text, i + 1, close);
            // The data is passed on, because the real parse rejects it.
            if (end == npos) break; // unterminated: the parser fails here
            i = end + close.size();
            continue;
        }
        if (rest.starts_with("!")) {
            // Document type, possibly with an internal subset ending in "]>".
            size_t stop = text.find_first_of("[>", i);
            if (stop == npos) break;
            // A '[' before the first '>' starts an internal subset, which is skipped up to "]>".
            if (text[stop] == '[') {
                size_t end = findText(text, stop, "]>");
                if (end == npos) break;
                i = end + 2;
            } else {
                i = stop + 1;
            }
            continue;
        }
        // E.g. "<dict>" gives "dict", "</array>" gives "/array", and "<dict/>" gives "dict/",
        // which is trimmed below.
        size_t nameEnd = text.find_first_of(" \r\n\t<>", i);
        if (nameEnd == npos) nameEnd = text.size();
        std::string_view name = text.substr(i, nameEnd - i);
        size_t tagEnd = text.find_first_of("<>", nameEnd);
        // The tag counts as self-closing when the character just before its '>' is '/', so "<array
        // />" adds no depth.
        bool selfClosing = tagEnd != npos && text[tagEnd] == '>' && text[tagEnd - 1] == '/';
        if (selfClosing && name.ends_with("/")) name.remove_suffix(1);
        if (name == "/array" || name == "/dict") {
            // Stray closing tags never take the depth below zero, so they cannot offset later
            // openings.
            if (depth > 0) --depth;
        } else if ((name == "array" || name == "dict") && !selfClosing) {
            // E.g. with maxDepth 2, "<dict><array><dict>" reaches depth 3 at the third tag and
            // fails.
            if (++depth > maxDepth) return false;
        }
        // A '<' inside the tag makes the parser fail; scanning on from the name only counts more.
        i = nameEnd;
    }
    return true;
}

bool cfBinaryPlistWithinLimits(const uint8_t* d, size_t n, unsigned maxDepth, uint64_t maxNodes) {
    // At least an 8-byte header plus the 32-byte trailer is needed, and the data must start with
    // the 6-byte magic.
    if (n < 8 + 32 || std::memcmp(d, "bplist", 6) != 0) return false;
    const uint8_t* trailer = d + n - 32;
    // The trailer holds the offset width at byte 6, the reference width at byte 7, then 8-byte
    // big-endian fields for the object count, the top object and the offset table's start.
    unsigned offsetSize = trailer[6];
    unsigned refSize = trailer[7];
    uint64_t objectCount = readBigEndian(trailer + 8, 8);
    uint64_t top = readBigEndian(trailer + 16, 8);
    uint64_t tableOffset = readBigEndian(trailer + 24, 8);
    uint64_t end = n - 32;
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8) return false;
    if (objectCount == 0 || top >= objectCount) return false;
    // The offset table must fit between the header and the trailer; the division avoids
    // overflowing objectCount * offsetSize.
    if (tableOffset < 8 || tableOffset > end || objectCount > (end - tableOffset) / offsetSize) return false;

    struct Container {
        uint64_t count = 0; // references, keys and values together for a dictionary
        const uint8_t* refs = nullptr;
        bool isContainer = false;
    };
    // Reads the length that follows a marker: the low nibble, or an integer object after it.
    auto readCount = [&](uint64_t& p, uint8_t marker, uint64_t& count) -> bool {
        // E.g. marker 0xA3 means 3 entries. A low nibble of 0xF means an integer object follows:
        // marker 0x1n with 2^n bytes, so 0x11 0x01 0x00 means 256.
        count = marker & 0x0F;
        if (count != 0x0F) return true;
        if (p >= tableOffset || (d[p] >> 4) != 0x1) return false;
        unsigned size = 1u << (d[p] & 0x0F);
        ++p;
        // Integer widths above 8 bytes are refused, and the bytes must lie before the offset
        // table.
        if (size > 8 || tableOffset - p < size) return false;
        count = readBigEndian(d + p, size);
        p += size;
        return true;
    };
    // Objects lie between the header and the offset table.
    auto parse = [&](uint64_t index, Container& out) -> bool {
        uint64_t offset = readBigEndian(d + tableOffset + index * offsetSize, offsetSize);
        // An object must start past the header and before the offset table.
        if (offset < 8 || offset >= tableOffset) return false;
        uint8_t marker = d[offset];
        unsigned type = marker >> 4;
        uint64_t p = offset + 1;
        uint64_t count = 0;
        out = Container{};
        // Types 0x5 and 0x6 are ASCII and UTF-16 strings, with 1- and 2-byte units whose count
        // must fit before the table.
        if (type == 0x5 || type == 0x6) {
            // libplist aborts on a dictionary key holding a NUL character; no text may hold one.
            if (!readCount(p, marker, count)) return false;
            unsigned unit = type == 0x5 ? 1 : 2;
            if (count > (tableOffset - p) / unit) return false;
            for (uint64_t i = 0; i < count; ++i) {
                const uint8_t* c = d + p + i * unit;
                // A UTF-16 unit is NUL only when both of its bytes are zero.
                if (c[0] == 0 && (unit == 1 || c[1] == 0)) return false;
            }
            return true;
        }
        // Other types are leaves here and count as one node; 0xA, 0xC and 0xD are array, set and
        // dictionary.
        if (type != 0xA && type != 0xC && type != 0xD) return true;
        if (!readCount(p, marker, count)) return false;
        if (type == 0xD) {
            if (count > UINT64_MAX / 2) return false;
            // A dictionary lists count key references followed by count value references.
            count *= 2;
        }
        // Every reference must lie before the offset table.
        if (count > (tableOffset - p) / refSize) return false;
        out.count = count;
        out.refs = d + p;
        out.isContainer = true;
        return true;
    };

    enum : uint8_t { kUnseen = 0, kActive = 1, kDone = 2 };
    std::vector<uint8_t> state;
    std::vector<uint16_t> depthOf; // container nesting of the expanded subtree
    std::vector<uint32_t> nodesOf; // nodes of the expanded subtree, saturated above maxNodes
    try {
        // Allocation failure refuses the data rather than throwing.
        state.assign(objectCount, kUnseen);
        depthOf.assign(objectCount, 0);
        nodesOf.assign(objectCount, 0);
    } catch (const std::exception&) {
        return false;
    }
    // The walk stops as soon as a running count passes nodeCap, so every stored count fits in
    // uint32_t.
    const uint64_t nodeCap = maxNodes < UINT32_MAX ? maxNodes : UINT32_MAX - 1;

    struct Frame {
        uint64_t index;
        Container c;
        uint64_t next;
        unsigned depth;
        uint64_t nodes;
    };
    std::vector<Frame> stack;
    // A leaf is finished at once with depth 0 and one node. A container is marked active and
    // pushed with one node for itself.
    auto enter = [&](uint64_t index) -> int {   // 1 pushed, 0 finished at once, -1 refused
        if (state[index] == kActive) return -1; // a cycle
        Container c;
        if (!parse(index, c)) return -1;
        if (!c.isContainer) {
            state[index] = kDone;
            depthOf[index] = 0;
            nodesOf[index] = 1;
            return 0;
        }
        // Pushing onto a stack that already holds maxDepth frames would nest too deep.
        if (stack.size() >= maxDepth) return -1;
        state[index] = kActive;
        stack.push_back(Frame{index, c, 0, 0, 1});
        return 1;
    };
    if (enter(top) < 0) return false;
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next < f.c.count) {
            uint64_t child = readBigEndian(f.c.refs + f.next * refSize, refSize);
            ++f.next;
            if (child >= objectCount) return false;
            // A finished object, such as one referenced twice, is not walked again; its stored
            // totals are added each time, so the count covers the expanded tree.
            if (state[child] != kDone) {
                int entered = enter(child);
                if (entered < 0) return false;
                // A pushed child is walked first; its totals reach this frame when it is popped.
                if (entered > 0) continue;
            }
            Frame& g = stack.back();
            g.nodes += nodesOf[child];
            if (depthOf[child] > g.depth) g.depth = depthOf[child];
            if (g.nodes > nodeCap) return false;
            continue;
        }
        Frame done = f;
        stack.pop_back();
        // A container is one deeper than its deepest child; e.g. an array holding a dict of leaves
        // gives the dict 1 and the array 2.
        unsigned depth = done.depth + 1;
        // A finished child's stored depth may not have gone through the stack limit on this path,
        // so the result is checked again.
        if (depth > maxDepth) return false;
        state[done.index] = kDone;
        depthOf[done.index] = static_cast<uint16_t>(depth);
        nodesOf[done.index] = static_cast<uint32_t>(done.nodes);
        if (!stack.empty()) {
            Frame& parent = stack.back();
            parent.nodes += done.nodes;
            if (depth > parent.depth) parent.depth = depth;
            if (parent.nodes > nodeCap) return false;
        }
    }
    return true;
}
