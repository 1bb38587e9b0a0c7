#pragma once

// Base types and reference counting of the CoreFoundation stand-in.
// Objects are reference counted with atomic counts; constant objects (CFSTR literals,
// kCFBooleanTrue/False, the kCF... strings, the main bundle) live for the whole process
// and ignore CFRetain/CFRelease.

#include <cstddef>
#include <cstdint>

#define CF_EXTERN_C_BEGIN extern "C" {
#define CF_EXTERN_C_END }

CF_EXTERN_C_BEGIN

typedef unsigned char Boolean;
typedef uint8_t UInt8;
typedef int8_t SInt8;
typedef uint16_t UInt16;
typedef int16_t SInt16;
typedef uint32_t UInt32;
typedef int32_t SInt32;
typedef uint64_t UInt64;
typedef int64_t SInt64;
typedef float Float32;
typedef double Float64;

typedef long CFIndex;
typedef unsigned long CFTypeID;
typedef unsigned long CFHashCode;
typedef unsigned long CFOptionFlags;

static const CFIndex kCFNotFound = -1;

typedef const void* CFTypeRef;
typedef const struct __CFString* CFStringRef;
typedef struct __CFString* CFMutableStringRef;
typedef const struct __CFAllocator* CFAllocatorRef;
typedef CFTypeRef CFPropertyListRef;

// Allocators are accepted and ignored; every object comes from the C++ heap.
extern const CFAllocatorRef kCFAllocatorDefault;

// Null-tolerant: CFRetain(NULL) answers NULL, CFRelease(NULL) does nothing.
CFTypeRef CFRetain(CFTypeRef cf);
void CFRelease(CFTypeRef cf);
CFIndex CFGetRetainCount(CFTypeRef cf);
CFTypeID CFGetTypeID(CFTypeRef cf);
// Content equality for strings, numbers, booleans, data and dates; identity otherwise.
Boolean CFEqual(CFTypeRef cf1, CFTypeRef cf2);
CFHashCode CFHash(CFTypeRef cf);

CF_EXTERN_C_END
