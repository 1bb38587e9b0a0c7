#pragma once

// Object header shared by every stand-in type, and the helpers the types share.

#include "sdk/corefoundation/CFBase.h"

#include <atomic>

enum CFTypeIDValue : CFTypeID {
    kCFTypeIDString = 1,
    kCFTypeIDData,
    kCFTypeIDNumber,
    kCFTypeIDBoolean,
    kCFTypeIDDate,
    kCFTypeIDArray,
    kCFTypeIDDictionary,
    kCFTypeIDError,
    kCFTypeIDURL,
    kCFTypeIDBundle,
    kCFTypeIDRunLoop,
    kCFTypeIDRunLoopTimer,
};

// Constant objects ignore retain and release and are never destroyed; their header is
// constant-initialised so that they are usable from any static initialiser.
struct CFObject {
    constexpr CFObject(CFTypeID type, bool isConstant) : typeID(type), constant(isConstant) {}
    CFTypeID typeID;
    bool constant;
    mutable std::atomic<CFIndex> retainCount{1};
};

inline const CFObject* cfObject(CFTypeRef cf) {
    return static_cast<const CFObject*>(cf);
}
inline bool cfIsType(CFTypeRef cf, CFTypeID type) {
    return cf != nullptr && cfObject(cf)->typeID == type;
}

// Per-type parts of destruction, equality and hashing (defined beside each type).
void cfStringDestroy(CFObject* object);
void cfDataDestroy(CFObject* object);
void cfNumberDestroy(CFObject* object);
void cfDateDestroy(CFObject* object);
void cfArrayDestroy(CFObject* object);
void cfDictionaryDestroy(CFObject* object);
void cfErrorDestroy(CFObject* object);
void cfURLDestroy(CFObject* object);
void cfBundleDestroy(CFObject* object);
void cfRunLoopDestroy(CFObject* object);
void cfRunLoopTimerDestroy(CFObject* object);

bool cfStringEqual(CFTypeRef a, CFTypeRef b);
bool cfDataEqual(CFTypeRef a, CFTypeRef b);
bool cfNumberEqual(CFTypeRef a, CFTypeRef b);
bool cfDateEqual(CFTypeRef a, CFTypeRef b);
CFHashCode cfStringHash(CFTypeRef cf);
CFHashCode cfDataHash(CFTypeRef cf);
CFHashCode cfNumberHash(CFTypeRef cf);
CFHashCode cfDateHash(CFTypeRef cf);

// Collection callbacks for CF objects (NULL-tolerant).
const void* cfCollectionRetain(CFAllocatorRef allocator, const void* value);
void cfCollectionRelease(CFAllocatorRef allocator, const void* value);
Boolean cfCollectionEqual(const void* a, const void* b);
CFHashCode cfCollectionHash(const void* value);
