/*
 * Gives every object its retain counting, type query, equality and hashing by reading the shared
 * CFObject header and switching on its type id to the per-type functions. Constant objects skip
 * counting and are never destroyed. Release destroys an object only when its count falls from one
 * to zero. The functions after the C block adapt these calls to the collection callback
 * signatures, ignoring the allocator.
 */
#include "sdk/corefoundation/internal/CFObject.h"

#include <climits>

extern "C" {

const CFAllocatorRef kCFAllocatorDefault = nullptr;

CFTypeRef CFRetain(CFTypeRef cf) {
    if (cf == nullptr) return nullptr;
    const CFObject* object = cfObject(cf);
    // Relaxed order is enough here because a caller can only add a reference while it already
    // holds one, so the object cannot be freed concurrently.
    if (!object->constant) object->retainCount.fetch_add(1, std::memory_order_relaxed);
    return cf;
}

void CFRelease(CFTypeRef cf) {
    if (cf == nullptr) return;
    auto* object = const_cast<CFObject*>(cfObject(cf));
    if (object->constant) return;
    // acq_rel makes each holder's earlier writes visible to whichever thread takes the count from
    // 1 to 0, and only that thread runs the destroy below.
    if (object->retainCount.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    switch (object->typeID) {
    case kCFTypeIDString:
        cfStringDestroy(object);
        break;
    case kCFTypeIDData:
        cfDataDestroy(object);
        break;
    case kCFTypeIDNumber:
        cfNumberDestroy(object);
        break;
    case kCFTypeIDDate:
        cfDateDestroy(object);
        break;
    case kCFTypeIDArray:
        cfArrayDestroy(object);
        break;
    case kCFTypeIDDictionary:
        cfDictionaryDestroy(object);
        break;
    case kCFTypeIDError:
        cfErrorDestroy(object);
        break;
    case kCFTypeIDURL:
        cfURLDestroy(object);
        break;
    case kCFTypeIDBundle:
        cfBundleDestroy(object);
        break;
    case kCFTypeIDRunLoop:
        cfRunLoopDestroy(object);
        break;
    case kCFTypeIDRunLoopTimer:
        cfRunLoopTimerDestroy(object);
        break;
    default:
        break; // booleans are constant
    }
}

CFIndex CFGetRetainCount(CFTypeRef cf) {
    if (cf == nullptr) return 0;
    const CFObject* object = cfObject(cf);
    // Constant objects report LONG_MAX because they ignore retain and release and are never freed.
    return object->constant ? LONG_MAX : object->retainCount.load(std::memory_order_relaxed);
}

CFTypeID CFGetTypeID(CFTypeRef cf) {
    // A null reference answers 0, which no type id uses since the ids start at 1.
    return cf ? cfObject(cf)->typeID : 0;
}

Boolean CFEqual(CFTypeRef cf1, CFTypeRef cf2) {
    // Identical pointers are equal, including two nulls; one null against a non-null is not.
    if (cf1 == cf2) return true;
    if (cf1 == nullptr || cf2 == nullptr) return false;
    CFTypeID type = cfObject(cf1)->typeID;
    if (type != cfObject(cf2)->typeID) return false;
    switch (type) {
    case kCFTypeIDString:
        return cfStringEqual(cf1, cf2);
    case kCFTypeIDData:
        return cfDataEqual(cf1, cf2);
    case kCFTypeIDNumber:
        return cfNumberEqual(cf1, cf2);
    case kCFTypeIDDate:
        return cfDateEqual(cf1, cf2);
    default:
        return false; // booleans are the two constants; the rest compare by identity
    }
}

CFHashCode CFHash(CFTypeRef cf) {
    if (cf == nullptr) return 0;
    switch (cfObject(cf)->typeID) {
    case kCFTypeIDString:
        return cfStringHash(cf);
    case kCFTypeIDData:
        return cfDataHash(cf);
    case kCFTypeIDNumber:
        return cfNumberHash(cf);
    case kCFTypeIDDate:
        return cfDateHash(cf);
    default:
        // Types without a content hash hash their address, which matches the identity comparison
        // CFEqual uses for them.
        return static_cast<CFHashCode>(reinterpret_cast<uintptr_t>(cf));
    }
}

} // extern "C"

// Null values pass straight through, since CFRetain, CFRelease and CFHash each answer null with
// null or 0.
const void* cfCollectionRetain(CFAllocatorRef, const void* value) {
    return CFRetain(value);
}
void cfCollectionRelease(CFAllocatorRef, const void* value) {
    CFRelease(value);
}
Boolean cfCollectionEqual(const void* a, const void* b) {
    return CFEqual(a, b);
}
CFHashCode cfCollectionHash(const void* value) {
    return CFHash(value);
}
