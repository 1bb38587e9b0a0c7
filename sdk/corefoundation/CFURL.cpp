/*
 * Holds file URLs as cleaned file-system paths. Creation strips trailing slashes and refuses empty
 * or NUL-holding paths. Reading copies the path into a caller buffer with a terminator. Writing
 * hands the data's bytes to cfWriteFileReplacing, which replaces the file whole.
 */
#include "sdk/corefoundation/internal/CFContainers.h"
#include "sdk/corefoundation/internal/CFFileIO.h"
#include "sdk/corefoundation/internal/CFURLInternal.h"

#include <cstring>
#include <new>

void cfURLDestroy(CFObject* object) {
    delete static_cast<__CFURL*>(object);
}

CFURLRef cfURLCreateWithPath(const std::string& path, bool isDirectory) {
    if (path.empty() || path.find('\0') != std::string::npos) return nullptr;
    std::string clean = path;
    // Trailing slashes are dropped but a lone root stays: "/a/b//" becomes "/a/b" and "///"
    // becomes "/".
    while (clean.size() > 1 && clean.back() == '/')
        clean.pop_back();
    // Allocation failure becomes null so no exception reaches C callers.
    try {
        return new __CFURL(std::move(clean), isDirectory);
    } catch (const std::exception&) {
        return nullptr;
    }
}

extern "C" {

CFTypeID CFURLGetTypeID(void) {
    return kCFTypeIDURL;
}

CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef, const UInt8* buffer, CFIndex bufLen,
                                                 Boolean isDirectory) {
    if (buffer == nullptr || bufLen <= 0) return nullptr;
    try {
        return cfURLCreateWithPath(
            std::string(reinterpret_cast<const char*>(buffer), static_cast<size_t>(bufLen)), isDirectory);
    } catch (const std::exception&) {
        return nullptr;
    }
}

Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean, UInt8* buffer, CFIndex maxBufLen) {
    if (buffer == nullptr || maxBufLen <= 0) return false;
    buffer[0] = 0;
    // The path plus its terminator must fit: "/tmp" needs maxBufLen of at least 5.
    if (url == nullptr || url->path.size() >= static_cast<size_t>(maxBufLen)) return false;
    std::memcpy(buffer, url->path.c_str(), url->path.size() + 1);
    return true;
}

Boolean CFURLWriteDataAndPropertiesToResource(CFURLRef url, CFDataRef dataToWrite,
                                              CFDictionaryRef propertiesToWrite, SInt32* errorCode) {
    auto fail = [errorCode](SInt32 code) {
        if (errorCode) *errorCode = code;
        return false;
    };
    // The code starts at 0 so a successful write leaves it 0.
    if (errorCode) *errorCode = 0;
    // Directory URLs and any properties dictionary are refused as improper arguments.
    if (url == nullptr || url->isDirectory || propertiesToWrite != nullptr)
        return fail(kCFURLImproperArgumentsError);
    const UInt8* bytes = dataToWrite ? dataToWrite->bytes.data() : nullptr;
    size_t length = dataToWrite ? dataToWrite->bytes.size() : 0;
    // Null data writes an empty file; a non-null empty literal is passed so the helper always gets
    // a valid pointer. Mode 0666 is reduced by the creation mask.
    if (!cfWriteFileReplacing(url->path, bytes ? bytes : reinterpret_cast<const UInt8*>(""), length, 0666))
        return fail(kCFURLResourceAccessViolationError);
    return true;
}

} // extern "C"
