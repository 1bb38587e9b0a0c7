/*
 * Implements a minimal error object that holds a retained domain string and an integer code.
 * CFErrorCreate checks and retains the domain, cfErrorDestroy releases it when the object is
 * freed, and the getters read the fields with a NULL check. The allocator and userInfo arguments
 * are ignored.
 */
#include "sdk/corefoundation/CFError.h"
#include "sdk/corefoundation/internal/CFStringInternal.h"

#include <new>

struct __CFError : CFObject {
    __CFError(CFStringRef d, CFIndex c) : CFObject(kCFTypeIDError, false), domain(d), code(c) {}
    CFStringRef domain; // retained
    CFIndex code;
};

void cfErrorDestroy(CFObject* object) {
    auto* error = static_cast<__CFError*>(object);
    CFRelease(error->domain);
    delete error;
}

extern "C" {

CF_CONSTANT_STRING(kCFErrorDomainCocoa, "NSCocoaErrorDomain");

CFTypeID CFErrorGetTypeID(void) {
    return kCFTypeIDError;
}

CFErrorRef CFErrorCreate(CFAllocatorRef, CFStringRef domain, CFIndex code, CFTypeRef) {
    // A domain that is not a string gives no error object.
    if (!cfIsType(domain, kCFTypeIDString)) return nullptr;
    auto* error = new (std::nothrow) __CFError(domain, code);
    // The domain is retained only once allocation succeeded, which balances the release in
    // cfErrorDestroy.
    if (error) CFRetain(domain);
    return error;
}

CFStringRef CFErrorGetDomain(CFErrorRef err) {
    return err ? err->domain : nullptr;
}

CFIndex CFErrorGetCode(CFErrorRef err) {
    return err ? err->code : 0;
}

} // extern "C"
