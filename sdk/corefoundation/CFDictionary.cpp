/*
 * Dictionaries over a hash map keyed by pointer, whose hashing and equality go through the key
 * callbacks copied into the object. setEntry is the single insertion path for both creation and
 * CFDictionarySetValue: it retains what it stores and undoes those retains when insertion fails.
 * Destruction and removal release both key and value.
 */
#include "sdk/corefoundation/internal/CFContainers.h"

#include <new>

// The callback tables are copied, and the map's hash and equality objects point at this
// dictionary's own keyCallBacks copy, so they do not depend on the caller's table staying alive.
// NULL tables give all-null callbacks.
__CFDictionary::__CFDictionary(const CFDictionaryKeyCallBacks* keys, const CFDictionaryValueCallBacks* values,
                               bool isMutable)
    : CFObject(kCFTypeIDDictionary, false), keyCallBacks(keys ? *keys : CFDictionaryKeyCallBacks{}),
      valueCallBacks(values ? *values : CFDictionaryValueCallBacks{}),
      entries(0, CFDictionaryKeyHash{&keyCallBacks}, CFDictionaryKeyEqual{&keyCallBacks}),
      mutableDictionary(isMutable) {}

static const void* retainKey(const __CFDictionary* d, const void* key) {
    return d->keyCallBacks.retain ? d->keyCallBacks.retain(nullptr, key) : key;
}
static void releaseKey(const __CFDictionary* d, const void* key) {
    if (d->keyCallBacks.release) d->keyCallBacks.release(nullptr, key);
}
static const void* retainValue(const __CFDictionary* d, const void* value) {
    return d->valueCallBacks.retain ? d->valueCallBacks.retain(nullptr, value) : value;
}
static void releaseValue(const __CFDictionary* d, const void* value) {
    if (d->valueCallBacks.release) d->valueCallBacks.release(nullptr, value);
}

void cfDictionaryDestroy(CFObject* object) {
    auto* d = static_cast<__CFDictionary*>(object);
    for (auto& [key, value] : d->entries) {
        releaseKey(d, key);
        releaseValue(d, value);
    }
    delete d;
}

// Inserts or replaces; false when memory runs out (nothing changed then).
static bool setEntry(__CFDictionary* d, const void* key, const void* value) {
    // An existing key keeps the key already stored; only the value is swapped.
    auto found = d->entries.find(key);
    if (found != d->entries.end()) {
        // Retain first: the new value may be the old one.
        const void* old = found->second;
        found->second = retainValue(d, value);
        releaseValue(d, old);
        return true;
    }
    // A new key and its value are each retained before they go into the map.
    const void* storedKey = retainKey(d, key);
    const void* storedValue = retainValue(d, value);
    try {
        d->entries.emplace(storedKey, storedValue);
    } catch (const std::bad_alloc&) {
        // Both retains are undone so a failed insert leaves no extra references.
        releaseKey(d, storedKey);
        releaseValue(d, storedValue);
        return false;
    }
    return true;
}

extern "C" {

const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks = {
    0, cfCollectionRetain, cfCollectionRelease, nullptr, cfCollectionEqual, cfCollectionHash};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks = {
    0, cfCollectionRetain, cfCollectionRelease, nullptr, cfCollectionEqual};

CFTypeID CFDictionaryGetTypeID(void) {
    return kCFTypeIDDictionary;
}

CFDictionaryRef CFDictionaryCreate(CFAllocatorRef, const void** keys, const void** values, CFIndex numValues,
                                   const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks) {
    // Same checks as array creation: a negative count, or a positive count with missing keys or
    // values, gives NULL.
    if (numValues < 0 || (numValues > 0 && (keys == nullptr || values == nullptr))) return nullptr;
    auto* d = new (std::nothrow) __CFDictionary(keyCallBacks, valueCallBacks, false);
    if (d == nullptr) return nullptr;
    for (CFIndex i = 0; i < numValues; ++i) {
        // Duplicate input keys collapse: keys {a, a} with values {1, 2} give one entry a to 2. On
        // failure CFRelease drops the half-built dictionary together with the entries it already
        // holds.
        if (!setEntry(d, keys[i], values[i])) {
            CFRelease(d);
            return nullptr;
        }
    }
    return d;
}

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex capacity,
                                                 const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks) {
    if (capacity < 0) return nullptr;
    // Capacity is only checked for sign and never reserved.
    return new (std::nothrow) __CFDictionary(keyCallBacks, valueCallBacks, true);
}

CFIndex CFDictionaryGetCount(CFDictionaryRef theDict) {
    return theDict ? static_cast<CFIndex>(theDict->entries.size()) : 0;
}

Boolean CFDictionaryContainsKey(CFDictionaryRef theDict, const void* key) {
    return theDict != nullptr && theDict->entries.find(key) != theDict->entries.end();
}

const void* CFDictionaryGetValue(CFDictionaryRef theDict, const void* key) {
    if (theDict == nullptr) return nullptr;
    auto found = theDict->entries.find(key);
    return found == theDict->entries.end() ? nullptr : found->second;
}

Boolean CFDictionaryGetValueIfPresent(CFDictionaryRef theDict, const void* key, const void** value) {
    if (theDict == nullptr) return false;
    auto found = theDict->entries.find(key);
    if (found == theDict->entries.end()) return false;
    // value may be NULL to test presence only; unlike CFDictionaryGetValue, this tells a stored
    // NULL from a missing key.
    if (value) *value = found->second;
    return true;
}

// Each non-NULL array needs room for CFDictionaryGetCount entries; the order is the hash map's,
// but keys[i] and values[i] always belong to the same entry.
void CFDictionaryGetKeysAndValues(CFDictionaryRef theDict, const void** keys, const void** values) {
    if (theDict == nullptr) return;
    size_t i = 0;
    for (const auto& [key, value] : theDict->entries) {
        if (keys) keys[i] = key;
        if (values) values[i] = value;
        ++i;
    }
}

void CFDictionarySetValue(CFMutableDictionaryRef theDict, const void* key, const void* value) {
    if (theDict == nullptr || !theDict->mutableDictionary) return;
    // A failed insert changes nothing and is not reported.
    setEntry(theDict, key, value);
}

void CFDictionaryRemoveValue(CFMutableDictionaryRef theDict, const void* key) {
    if (theDict == nullptr || !theDict->mutableDictionary) return;
    auto found = theDict->entries.find(key);
    if (found == theDict->entries.end()) return;
    // Key and value are copied out so they can be released after the entry has left the map.
    const void* oldKey = found->first;
    const void* oldValue = found->second;
    theDict->entries.erase(found);
    releaseKey(theDict, oldKey);
    releaseValue(theDict, oldValue);
}

} // extern "C"
