/*
 * Declares the C interface for error objects: a Cocoa domain constant, the type ID, creation, and
 * getters for domain and code.
 */
#pragma once

#include "sdk/corefoundation/CFBase.h"

CF_EXTERN_C_BEGIN

typedef struct __CFError* CFErrorRef;

extern const CFStringRef kCFErrorDomainCocoa;

CFTypeID CFErrorGetTypeID(void);
CFErrorRef CFErrorCreate(CFAllocatorRef allocator, CFStringRef domain, CFIndex code, CFTypeRef userInfo);
CFStringRef CFErrorGetDomain(CFErrorRef err);
CFIndex CFErrorGetCode(CFErrorRef err);

CF_EXTERN_C_END
