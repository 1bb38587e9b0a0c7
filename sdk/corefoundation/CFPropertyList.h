#pragma once

#include "sdk/corefoundation/CFBase.h"
#include "sdk/corefoundation/CFData.h"
#include "sdk/corefoundation/CFError.h"

CF_EXTERN_C_BEGIN

typedef CFIndex CFPropertyListFormat;
enum {
    kCFPropertyListOpenStepFormat = 1,
    kCFPropertyListXMLFormat_v1_0 = 100,
    kCFPropertyListBinaryFormat_v1_0 = 200,
};

typedef CFOptionFlags CFPropertyListMutabilityOptions;
enum {
    kCFPropertyListImmutable = 0,
    kCFPropertyListMutableContainers = 1,
    kCFPropertyListMutableContainersAndLeaves = 2,
};

// Codes of the errors handed back in the Cocoa error domain.
enum {
    kCFPropertyListReadCorruptError = 3840,
    kCFPropertyListReadUnknownVersionError = 3841,
    kCFPropertyListReadStreamError = 3842,
    kCFPropertyListWriteStreamError = 3851,
};

// Property-list objects: dictionaries with string keys, arrays, strings, data, numbers,
// booleans and dates, nested at most 256 levels and free of cycles.
Boolean CFPropertyListIsValid(CFPropertyListRef plist, CFPropertyListFormat format);

// XML or binary. NULL with *error set (when error is not NULL) for anything that is not a
// valid property list; the caller releases the error.
CFDataRef CFPropertyListCreateData(CFAllocatorRef allocator, CFPropertyListRef propertyList,
                                   CFPropertyListFormat format, CFOptionFlags options, CFErrorRef* error);

// Reads XML or binary (told apart by the content). Damaged, truncated, too deeply nested or
// over-expanding input gives NULL and kCFPropertyListReadCorruptError.
CFPropertyListRef CFPropertyListCreateWithData(CFAllocatorRef allocator, CFDataRef data,
                                               CFOptionFlags options, CFPropertyListFormat* format,
                                               CFErrorRef* error);

CF_EXTERN_C_END
