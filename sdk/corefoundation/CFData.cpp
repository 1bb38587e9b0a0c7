/*
 * Byte containers over a vector: equality compares the bytes and the hash runs over them as a
 * string view, so equal contents hash equally. Creation copies the caller's bytes, and only
 * mutable data accepts appends.
 */
#include "sdk/corefoundation/internal/CFContainers.h"

#include <cstring>
#include <functional>
#include <new>
#include <string_view>

void cfDataDestroy(CFObject* object) {
    delete static_cast<__CFData*>(object);
}

bool cfDataEqual(CFTypeRef a, CFTypeRef b) {
    return static_cast<CFDataRef>(a)->bytes == static_cast<CFDataRef>(b)->bytes;
}

CFHashCode cfDataHash(CFTypeRef cf) {
    const auto& bytes = static_cast<CFDataRef>(cf)->bytes;
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

extern "C" {

CFTypeID CFDataGetTypeID(void) {
    return kCFTypeIDData;
}

CFDataRef CFDataCreate(CFAllocatorRef, const UInt8* bytes, CFIndex length) {
    // Length 0 with NULL bytes is allowed and copies nothing.
    if (length < 0 || (length > 0 && bytes == nullptr)) return nullptr;
    auto* data = new (std::nothrow) __CFData(false);
    if (data == nullptr) return nullptr;
    try {
        data->bytes.assign(bytes, bytes + length);
    } catch (const std::bad_alloc&) {
        delete data;
        return nullptr;
    }
    return data;
}

CFMutableDataRef CFDataCreateMutable(CFAllocatorRef, CFIndex capacity) {
    // Capacity is checked for sign only and never reserved.
    if (capacity < 0) return nullptr;
    return new (std::nothrow) __CFData(true);
}

void CFDataAppendBytes(CFMutableDataRef theData, const UInt8* bytes, CFIndex length) {
    // Zero or negative lengths and NULL bytes are ignored, as are NULL and immutable data.
    if (theData == nullptr || !theData->mutableData || length <= 0 || bytes == nullptr) return;
    try {
        theData->bytes.insert(theData->bytes.end(), bytes, bytes + length);
    } catch (const std::bad_alloc&) {
        // Nothing appended; the call has no way to report it.
    } catch (const std::length_error&) {
    }
}

CFIndex CFDataGetLength(CFDataRef theData) {
    return theData ? static_cast<CFIndex>(theData->bytes.size()) : 0;
}

const UInt8* CFDataGetBytePtr(CFDataRef theData) {
    // Empty data may give NULL or a non-null pointer, so read it only together with
    // CFDataGetLength.
    return theData ? theData->bytes.data() : nullptr;
}

} // extern "C"
