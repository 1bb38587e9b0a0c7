/*
 * Immutable and mutable arrays over a vector of pointers, with retain and release taken from the
 * caller's callback table. Each value passes through the retain callback on the way in and through
 * the release callback when the array is destroyed; with no retain callback a value is stored
 * exactly as given.
 */
#include "sdk/corefoundation/internal/CFContainers.h"

#include <new>

static const void* retainValue(const CFArrayCallBacks& cb, const void* value) {
    return cb.retain ? cb.retain(nullptr, value) : value;
}

static void releaseValue(const CFArrayCallBacks& cb, const void* value) {
    if (cb.release) cb.release(nullptr, value);
}

// Releases every stored value before freeing the array, matching the retain each got on insertion.
void cfArrayDestroy(CFObject* object) {
    auto* array = static_cast<__CFArray*>(object);
    for (const void* value : array->values)
        releaseValue(array->callBacks, value);
    delete array;
}

extern "C" {

// Version 0 and no copyDescription; retain, release and equality go through the shared collection
// helpers.
const CFArrayCallBacks kCFTypeArrayCallBacks = {0, cfCollectionRetain, cfCollectionRelease, nullptr,
                                                cfCollectionEqual};

CFTypeID CFArrayGetTypeID(void) {
    return kCFTypeIDArray;
}

CFArrayRef CFArrayCreate(CFAllocatorRef, const void** values, CFIndex numValues,
                         const CFArrayCallBacks* callBacks) {
    // A negative count, or a positive count with no values, gives NULL; zero values with a NULL
    // pointer makes a valid empty array.
    if (numValues < 0 || (numValues > 0 && values == nullptr)) return nullptr;
    auto* array = new (std::nothrow) __CFArray(callBacks, false);
    if (array == nullptr) return nullptr;
    // Reserving first means the push_back loop below cannot reallocate or throw, so no value is
    // retained into an array that then fails.
    try {
        array->values.reserve(static_cast<size_t>(numValues));
    } catch (const std::exception&) {
        delete array;
        return nullptr;
    }
    for (CFIndex i = 0; i < numValues; ++i)
        array->values.push_back(retainValue(array->callBacks, values[i]));
    return array;
}

CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef, CFIndex capacity, const CFArrayCallBacks* callBacks) {
    // Capacity is only checked for sign; nothing is reserved.
    if (capacity < 0) return nullptr;
    return new (std::nothrow) __CFArray(callBacks, true);
}

void CFArrayAppendValue(CFMutableArrayRef theArray, const void* value) {
    if (theArray == nullptr || !theArray->mutableArray) return;
    try {
        // The slot is pushed before retaining so a failed allocation leaves nothing retained; the
        // retained pointer then replaces the raw one, since a retain callback may return a
        // different pointer.
        theArray->values.push_back(value);
    } catch (const std::bad_alloc&) {
        return; // not appended, so not retained
    }
    theArray->values.back() = retainValue(theArray->callBacks, value);
}

CFIndex CFArrayGetCount(CFArrayRef theArray) {
    return theArray ? static_cast<CFIndex>(theArray->values.size()) : 0;
}

const void* CFArrayGetValueAtIndex(CFArrayRef theArray, CFIndex idx) {
    // A stored NULL and an out-of-range index both give NULL, so callers cannot tell them apart.
    if (theArray == nullptr || idx < 0 || static_cast<size_t>(idx) >= theArray->values.size()) return nullptr;
    return theArray->values[static_cast<size_t>(idx)];
}

} // extern "C"
