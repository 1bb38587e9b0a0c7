#pragma once

#include "sdk/corefoundation/CFBase.h"
#include "sdk/corefoundation/CFDictionary.h"
#include "sdk/corefoundation/CFURL.h"

CF_EXTERN_C_BEGIN

// A bundle is a folder `<Name>.<extension>` whose Contents/Info.plist is the info dictionary.
typedef struct __CFBundle* CFBundleRef;

extern const CFStringRef kCFBundleIdentifierKey;
extern const CFStringRef kCFBundleNameKey;
extern const CFStringRef kCFBundleVersionKey;
extern const CFStringRef kCFBundleExecutableKey;

CFTypeID CFBundleGetTypeID(void);
// NULL when the URL is not a folder. A missing or damaged Info.plist gives an empty dictionary.
CFBundleRef CFBundleCreate(CFAllocatorRef allocator, CFURLRef bundleURL);
// The running program: the bundle around it when its path holds "/Contents/MacOS/", else
// the folder of the executable (usually without info dictionary entries). Never released.
CFBundleRef CFBundleGetMainBundle(void);
// The answers below follow the get rule (not retained) unless named Copy.
CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle);
CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key);
// NULL when the identifier is missing or not a string.
CFStringRef CFBundleGetIdentifier(CFBundleRef bundle);
CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle);
// Contents/Resources, or the bundle folder itself for a flat bundle without Contents.
CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle);

CF_EXTERN_C_END
