#pragma once

#include "sdk/corefoundation/CFBase.h"

CF_EXTERN_C_BEGIN

// One XML property list per application domain at ${XDG_CONFIG_HOME:-$HOME/.config}/<domain>.plist,
// the location being read at every call (a relative XDG_CONFIG_HOME is ignored, as the XDG
// rules say; without HOME the account's home folder is used). There is one store per user
// here: "any user" and "current user" name the same file, and so do "any host" and "current
// host". Other user or host names, and domains that are empty, contain "/" or start with ".",
// are refused.
extern const CFStringRef kCFPreferencesAnyHost;
extern const CFStringRef kCFPreferencesCurrentHost;
extern const CFStringRef kCFPreferencesAnyUser;
extern const CFStringRef kCFPreferencesCurrentUser;

// Copy rule: the caller releases the value. NULL when missing.
CFPropertyListRef CFPreferencesCopyValue(CFStringRef key, CFStringRef applicationID, CFStringRef userName,
                                         CFStringRef hostName);
// Changes the value in memory (NULL removes it); CFPreferencesSynchronize stores it.
// Values that are not property lists are ignored.
void CFPreferencesSetValue(CFStringRef key, CFPropertyListRef value, CFStringRef applicationID,
                           CFStringRef userName, CFStringRef hostName);
// Writes the pending changes over the file's current contents (temporary file and rename)
// and reloads the domain. False when the domain is refused or the file cannot be written;
// the changes then stay pending.
Boolean CFPreferencesSynchronize(CFStringRef applicationID, CFStringRef userName, CFStringRef hostName);

CF_EXTERN_C_END
