#pragma once

#include "sdk/corefoundation/CFBase.h"
#include "sdk/corefoundation/CFData.h"
#include "sdk/corefoundation/CFDictionary.h"

CF_EXTERN_C_BEGIN

// Only file URLs exist here: a URL is a file-system path.
typedef const struct __CFURL* CFURLRef;

typedef CFIndex CFURLError;
enum {
    kCFURLUnknownError = -10,
    kCFURLResourceNotFoundError = -12,
    kCFURLResourceAccessViolationError = -13,
    kCFURLImproperArgumentsError = -15,
};

CFTypeID CFURLGetTypeID(void);
// NULL for an empty path or one holding a NUL byte.
CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef allocator, const UInt8* buffer,
                                                 CFIndex bufLen, Boolean isDirectory);
// False when the path and its terminator do not fit (the buffer then holds the empty text).
Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean resolveAgainstBase, UInt8* buffer,
                                         CFIndex maxBufLen);
// Writes the bytes to the file (through a temporary file in the same folder and a rename, so
// readers never see half a file). Properties are not supported and must be NULL.
Boolean CFURLWriteDataAndPropertiesToResource(CFURLRef url, CFDataRef dataToWrite,
                                              CFDictionaryRef propertiesToWrite, SInt32* errorCode);

CF_EXTERN_C_END
