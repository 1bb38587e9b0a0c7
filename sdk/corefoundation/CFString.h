#pragma once

#include "sdk/corefoundation/CFBase.h"

CF_EXTERN_C_BEGIN

typedef UInt32 CFStringEncoding;
enum {
    kCFStringEncodingMacRoman = 0,
    kCFStringEncodingASCII = 0x0600,
    kCFStringEncodingUTF8 = 0x08000100,
};

// Strings hold UTF-8 text. Mac Roman is accepted and answered as UTF-8 (no conversion table
// here); ASCII refuses bytes above 0x7F. Invalid UTF-8 is refused (NULL).
CFTypeID CFStringGetTypeID(void);
CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* cStr, CFStringEncoding encoding);
// False when the text does not fit with its terminator or cannot be represented; the buffer
// then holds the empty text. Always terminated when bufferSize > 0.
Boolean CFStringGetCString(CFStringRef theString, char* buffer, CFIndex bufferSize,
                           CFStringEncoding encoding);
// Length in UTF-16 code units, as on the platform.
CFIndex CFStringGetLength(CFStringRef theString);
// Bytes needed for `length` UTF-16 units (without terminator); kCFNotFound on overflow.
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding);

// Process-lifetime string for a literal; equal literals give the same object.
CFStringRef __CFStringMakeConstantString(const char* cStr);
#define CFSTR(cStr) __CFStringMakeConstantString("" cStr "")

CF_EXTERN_C_END
