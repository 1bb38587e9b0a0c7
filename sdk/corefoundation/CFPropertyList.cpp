/*
 * Converts between Core Foundation property-list objects and libplist node trees, and through
 * libplist between those trees and XML or binary bytes. Writing goes CF object → Writer → plist
 * node → plist_to_xml or plist_to_bin → CFData. Reading goes CFData → a limits check →
 * plist_from_bin or plist_from_xml → Reader → CF object. Both walkers stop at kCFPlistMaxDepth and
 * return NULL on the first child they cannot convert, so a partial tree is never handed back. The
 * PlistNode owners free whatever libplist built on each early return.
 */
#include "sdk/corefoundation/CFPropertyList.h"
#include "sdk/corefoundation/internal/CFContainers.h"
#include "sdk/corefoundation/internal/CFPlistShape.h"
#include "sdk/corefoundation/internal/CFStringInternal.h"

#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

namespace {

// Lets std::unique_ptr free a libplist tree, so each early return in the walkers drops the partly
// built node with all its children.
struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistNode = std::unique_ptr<void, PlistFree>;

// Whatever libplist writes must stay well inside its 32-bit lengths.
constexpr uint64_t kMaxSerializedEstimate = UINT32_MAX / 2;

// Leaves *error untouched when error is NULL; every code is reported in the Cocoa domain with no
// user info.
void setError(CFErrorRef* error, CFIndex code) {
    if (error) *error = CFErrorCreate(nullptr, kCFErrorDomainCocoa, code, nullptr);
}

// CF object -> libplist node ------------------------------------------------------------

struct Writer {
    // Running guess at the serialized size of everything converted so far; one Writer is used for
    // one whole tree.
    uint64_t estimate = 0;

    // Each addition is capped at the limit before being added, so a single huge value cannot wrap
    // the 64-bit sum. Once the total passes the limit, this and every later call return false.
    bool grow(uint64_t bytes) {
        estimate += std::min<uint64_t>(bytes, kMaxSerializedEstimate);
        return estimate <= kMaxSerializedEstimate;
    }

    // Charges 64 bytes per node before the type switch, so even a tree of empty containers
    // eventually fails the size check. A NULL object or any type not listed gives NULL.
    plist_t convert(CFTypeRef cf, unsigned depth) {
        if (cf == nullptr || !grow(64)) return nullptr;
        switch (CFGetTypeID(cf)) {
        case kCFTypeIDString: {
            auto s = static_cast<CFStringRef>(cf);
            if (!grow(static_cast<uint64_t>(s->length) * 6)) return nullptr; // worst-case escaping
            return plist_new_string(s->bytes);
        }
        case kCFTypeIDNumber: {
            auto n = static_cast<CFNumberRef>(cf);
            // Integers go in as unsigned; the cast keeps the bit pattern, and Reader casts it back
            // to int64_t, so negative values survive a round trip.
            return n->isFloat ? plist_new_real(n->real) : plist_new_uint(static_cast<uint64_t>(n->integer));
        }
        case kCFTypeIDBoolean:
            return plist_new_bool(CFBooleanGetValue(static_cast<CFBooleanRef>(cf)) ? 1 : 0);
        case kCFTypeIDData: {
            auto data = static_cast<CFDataRef>(cf);
            // Estimate for base64 text plus line breaks: 300 bytes charges 300/3*4 + 300/32 + 8 =
            // 400 + 9 + 8 = 417.
            if (!grow(data->bytes.size() / 3 * 4 + data->bytes.size() / 32 + 8)) return nullptr;
            return plist_new_data(reinterpret_cast<const char*>(data->bytes.data()), data->bytes.size());
        }
        case kCFTypeIDDate: {
            double t = static_cast<CFDateRef>(cf)->time;
            // libplist keeps dates as 32-bit seconds, so a NaN, an infinity or a time outside the
            // int32_t range makes the whole conversion fail.
            if (!std::isfinite(t) || t < INT32_MIN || t >= static_cast<double>(INT32_MAX) + 1.0)
                return nullptr;
            double seconds = std::floor(t);
            // Floor keeps the fraction non-negative: -1.25 gives seconds -2 and micro 750000.
            // Rounding can reach 1000000, for example at 10.9999996, so the result is clamped to
            // 999999.
            auto micro = static_cast<int32_t>(std::lround((t - seconds) * 1e6));
            return plist_new_date(static_cast<int32_t>(seconds), std::min(micro, 999999));
        }
        case kCFTypeIDArray:
            return convertArray(static_cast<CFArrayRef>(cf), depth);
        case kCFTypeIDDictionary:
            return convertDictionary(static_cast<CFDictionaryRef>(cf), depth);
        default:
            return nullptr;
        }
    }

    plist_t convertArray(CFArrayRef array, unsigned depth) {
        if (depth >= kCFPlistMaxDepth) return nullptr; // too deep, or an array holding itself
        PlistNode node(plist_new_array());
        for (const void* value : array->values) {
            plist_t child = convert(value, depth + 1);
            if (child == nullptr) return nullptr;
            plist_array_append_item(node.get(), child);
        }
        return node.release();
    }

    plist_t convertDictionary(CFDictionaryRef dict, unsigned depth) {
        // Every key is checked before any child is converted, so a dictionary with one non-string
        // key fails as a whole.
        if (depth >= kCFPlistMaxDepth) return nullptr;
        // Sorted keys make the output stable from one write to the next.
        std::vector<std::pair<std::string_view, const void*>> entries;
        entries.reserve(dict->entries.size());
        for (const auto& [key, value] : dict->entries) {
            if (!cfIsType(key, kCFTypeIDString)) return nullptr;
            entries.emplace_back(cfStringView(static_cast<CFStringRef>(key)), value);
        }
        std::sort(entries.begin(), entries.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        PlistNode node(plist_new_dict());
        for (const auto& [key, value] : entries) {
            // Keys are charged six bytes per byte for escaping, the same way string values are.
            if (!grow(key.size() * 6)) return nullptr;
            plist_t child = convert(value, depth + 1);
            if (child == nullptr) return nullptr;
            plist_dict_set_item(node.get(), key.data(), child); // keys are terminated
        }
        return node.release();
    }
};

// libplist node -> CF object ------------------------------------------------------------

struct Reader {
    // The mutability option the caller passed; it decides which created containers and data
    // objects are flagged mutable.
    CFOptionFlags options;

    // Booleans come back as the shared constants; every other value is a new object owned by the
    // caller. An unknown node type, or a failed child, makes the result NULL.
    CFTypeRef convert(plist_t node, unsigned depth) {
        switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t value = 0;
            plist_get_bool_val(node, &value);
            return value ? kCFBooleanTrue : kCFBooleanFalse;
        }
        case PLIST_UINT: {
            uint64_t raw = 0;
            plist_get_uint_val(node, &raw);
            // Stored as a signed 64-bit number, as the XML and binary forms do.
            auto value = static_cast<int64_t>(raw);
            return CFNumberCreate(nullptr, kCFNumberSInt64Type, &value);
        }
        case PLIST_REAL: {
            double value = 0.0;
            plist_get_real_val(node, &value);
            return CFNumberCreate(nullptr, kCFNumberFloat64Type, &value);
        }
        case PLIST_STRING: {
            uint64_t length = 0;
            const char* text = plist_get_string_ptr(node, &length);
            if (text == nullptr) return nullptr;
            // The length libplist reports is not used; the string ends at the first NUL byte.
            return cfStringCreateUtf8(text, std::strlen(text));
        }
        case PLIST_DATA: {
            uint64_t length = 0;
            const char* bytes = plist_get_data_ptr(node, &length);
            // Refuses lengths that cannot fit in a CFIndex; a NULL pointer is accepted only for
            // empty data.
            if (length > static_cast<uint64_t>(std::numeric_limits<CFIndex>::max())) return nullptr;
            if (length > 0 && bytes == nullptr) return nullptr;
            auto* data = static_cast<__CFData*>(const_cast<__CFData*>(
                CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes), static_cast<CFIndex>(length))));
            // Data is made mutable only for kCFPropertyListMutableContainersAndLeaves;
            // kCFPropertyListMutableContainers leaves it immutable.
            if (data) data->mutableData = options == kCFPropertyListMutableContainersAndLeaves;
            return data;
        }
        case PLIST_DATE: {
            int32_t seconds = 0, micro = 0;
            plist_get_date_val(node, &seconds, &micro);
            // Microseconds are turned back into a fraction of a second, so 10 s and 500000 µs give
            // 10.5.
            return CFDateCreate(nullptr, seconds + micro * 1e-6);
        }
        case PLIST_ARRAY:
            return convertArray(node, depth);
        case PLIST_DICT:
            return convertDictionary(node, depth);
        default:
            return nullptr; // keys, UIDs and anything unknown
        }
    }

    // Both mutable options make arrays and dictionaries mutable; only kCFPropertyListImmutable
    // leaves them fixed.
    bool mutableContainers() const { return options != kCFPropertyListImmutable; }

    CFTypeRef convertArray(plist_t node, unsigned depth) {
        if (depth >= kCFPlistMaxDepth) return nullptr;
        // The array is always built mutable and flagged at the end, so appends work whatever the
        // caller asked for.
        CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        if (array == nullptr) return nullptr;
        uint32_t count = plist_array_get_size(node);
        for (uint32_t i = 0; i < count; ++i) {
            CFTypeRef child = convert(plist_array_get_item(node, i), depth + 1);
            if (child == nullptr) {
                CFRelease(array);
                return nullptr;
            }
            CFArrayAppendValue(array, child);
            CFRelease(child);
            if (CFArrayGetCount(array) != static_cast<CFIndex>(i) + 1) { // out of memory
                CFRelease(array);
                return nullptr;
            }
        }
        // Set only after every child converted; on failure the half-built array has already been
        // released.
        array->mutableArray = mutableContainers();
        return array;
    }

    CFTypeRef convertDictionary(plist_t node, unsigned depth) {
        if (depth >= kCFPlistMaxDepth) return nullptr;
        CFMutableDictionaryRef dict = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                                &kCFTypeDictionaryValueCallBacks);
        if (dict == nullptr) return nullptr;
        plist_dict_iter it = nullptr;
        // A NULL iterator means the dictionary could not be walked, and the loop is skipped with
        // ok false.
        plist_dict_new_iter(node, &it);
        bool ok = it != nullptr;
        while (ok) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, it, &key, &value);
            // A NULL value marks the end of the entries; any key handed back with it is still
            // freed.
            if (value == nullptr) {
                std::free(key);
                break;
            }
            // The C key is freed right after the copy, whether or not the copy succeeded; a failed
            // copy skips the value and ends the loop.
            CFStringRef cfKey = key ? cfStringCreateUtf8(key, std::strlen(key)) : nullptr;
            std::free(key);
            CFTypeRef cfValue = cfKey ? convert(value, depth + 1) : nullptr;
            if (cfValue != nullptr) {
                CFIndex before = CFDictionaryGetCount(dict);
                CFDictionarySetValue(dict, cfKey, cfValue);
                // A set counts as failed only when the key is absent and the count did not grow. A
                // duplicate key replaces the earlier value and still counts as success.
                ok = CFDictionaryContainsKey(dict, cfKey) || CFDictionaryGetCount(dict) > before;
            } else {
                ok = false;
            }
            CFRelease(cfKey);
            CFRelease(cfValue);
        }
        std::free(it);
        // Any failed entry discards the whole dictionary, including entries already added.
        if (!ok) {
            CFRelease(dict);
            return nullptr;
        }
        dict->mutableDictionary = mutableContainers();
        return dict;
    }
};

// Checks the same shapes and depth limit the Writer accepts, but without building anything or
// estimating sizes.
bool isValid(CFTypeRef cf, CFPropertyListFormat format, unsigned depth) {
    switch (CFGetTypeID(cf)) {
    case kCFTypeIDString:
    case kCFTypeIDData:
        return true;
    case kCFTypeIDNumber:
    case kCFTypeIDBoolean:
    case kCFTypeIDDate:
        // The OpenStep form has no numbers, booleans or dates, so for it only strings, data and
        // containers of them pass.
        return format != kCFPropertyListOpenStepFormat;
    case kCFTypeIDArray: {
        if (depth >= kCFPlistMaxDepth) return false;
        for (const void* value : static_cast<CFArrayRef>(cf)->values)
            if (!isValid(value, format, depth + 1)) return false;
        return true;
    }
    case kCFTypeIDDictionary: {
        if (depth >= kCFPlistMaxDepth) return false;
        for (const auto& [key, value] : static_cast<CFDictionaryRef>(cf)->entries)
            if (!cfIsType(key, kCFTypeIDString) || !isValid(value, format, depth + 1)) return false;
        return true;
    }
    default:
        return false;
    }
}

} // namespace

extern "C" {

// An unknown format is refused before the object is looked at.
Boolean CFPropertyListIsValid(CFPropertyListRef plist, CFPropertyListFormat format) {
    if (format != kCFPropertyListXMLFormat_v1_0 && format != kCFPropertyListBinaryFormat_v1_0 &&
        format != kCFPropertyListOpenStepFormat)
        return false;
    return plist != nullptr && isValid(plist, format, 0);
}

// The allocator and options are ignored. On success the caller owns the returned data.
CFDataRef CFPropertyListCreateData(CFAllocatorRef, CFPropertyListRef propertyList,
                                   CFPropertyListFormat format, CFOptionFlags, CFErrorRef* error) {
    if (error) *error = nullptr;
    // OpenStep passes CFPropertyListIsValid but cannot be written here, so it fails with a
    // write-stream error.
    if (format != kCFPropertyListXMLFormat_v1_0 && format != kCFPropertyListBinaryFormat_v1_0) {
        setError(error, kCFPropertyListWriteStreamError);
        return nullptr;
    }
    Writer writer;
    // One Writer is used for the whole tree, so its size estimate covers every node together.
    PlistNode root(writer.convert(propertyList, 0));
    if (!root) {
        setError(error, kCFPropertyListWriteStreamError);
        return nullptr;
    }
    char* bytes = nullptr;
    uint32_t length = 0;
    // The same format test picks the matching free call below, because each serializer allocates
    // its output its own way.
    if (format == kCFPropertyListXMLFormat_v1_0)
        plist_to_xml(root.get(), &bytes, &length);
    else
        plist_to_bin(root.get(), &bytes, &length);
    // The output is copied into the CFData before the libplist buffer is freed; a NULL buffer
    // gives a write-stream error.
    CFDataRef data = bytes ? CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes), length) : nullptr;
    if (format == kCFPropertyListXMLFormat_v1_0)
        plist_to_xml_free(bytes);
    else
        plist_to_bin_free(bytes);
    if (data == nullptr) setError(error, kCFPropertyListWriteStreamError);
    return data;
}

// A NULL or non-data argument, empty bytes, or more than UINT32_MAX bytes fail before any parsing,
// all as kCFPropertyListReadCorruptError.
CFPropertyListRef CFPropertyListCreateWithData(CFAllocatorRef, CFDataRef data, CFOptionFlags options,
                                               CFPropertyListFormat* format, CFErrorRef* error) {
    if (error) *error = nullptr;
    if (!cfIsType(data, kCFTypeIDData)) {
        setError(error, kCFPropertyListReadCorruptError);
        return nullptr;
    }
    const std::vector<UInt8>& bytes = data->bytes;
    // libplist takes 32-bit lengths.
    if (bytes.empty() || bytes.size() > UINT32_MAX) {
        setError(error, kCFPropertyListReadCorruptError);
        return nullptr;
    }
    const auto* text = reinterpret_cast<const char*>(bytes.data());
    auto length = static_cast<uint32_t>(bytes.size());
    // The binary form is recognised only by a leading "bplist"; everything else is tried as XML,
    // so *format can only report XML or binary.
    bool binary = bytes.size() >= 6 && std::memcmp(text, "bplist", 6) == 0;
    plist_t root = nullptr;
    if (binary) {
        // Expansion through shared references may at most double the objects written.
        uint64_t maxNodes = 2 * static_cast<uint64_t>(bytes.size()) + 65536;
        // The limits helper is consulted first, and libplist parses only when it agrees; otherwise
        // root stays NULL and the corrupt error follows.
        if (cfBinaryPlistWithinLimits(bytes.data(), bytes.size(), kCFPlistMaxDepth, maxNodes))
            plist_from_bin(text, length, &root);
    } else if (cfXmlPlistWithinLimits(text, bytes.size(), kCFPlistMaxDepth)) {
        plist_from_xml(text, length, &root);
    }
    // The parsed tree is owned here and freed on every return, since Reader copies everything it
    // needs into CF objects.
    PlistNode owner(root);
    CFTypeRef result = nullptr;
    if (root != nullptr) {
        Reader reader{options};
        result = reader.convert(root, 0);
    }
    if (result == nullptr) {
        setError(error, kCFPropertyListReadCorruptError);
        return nullptr;
    }
    // *format is written only when a result is returned.
    if (format) *format = binary ? kCFPropertyListBinaryFormat_v1_0 : kCFPropertyListXMLFormat_v1_0;
    return result;
}

} // extern "C"
