#pragma once

// How this system finds component bundles. A bundle is a folder `<Name>.component` holding
// Contents/Info.plist (an "AudioComponents" array: type, subtype and manufacturer as
// four-character strings, name, version, factoryFunction; and CFBundleExecutable),
// Contents/MacOS/<executable> (a shared library) and Contents/Resources. The user's folder
// ${XDG_DATA_HOME:-$HOME/.local/share}/Audio/Plug-Ins/Components is scanned on the first
// find; hosts name further folders here. The binary is opened on the first instance.

#include "sdk/audiounit/AudioComponent.h"

CF_EXTERN_C_BEGIN

// Scans one folder: every `*.component` inside it, or the folder itself when it is a bundle.
// Components of named folders are found before those of the user's folder. A bundle that was
// scanned before is not added again. Answers the number of components added; bundles with a
// missing or malformed registration are skipped.
UInt32 AudioComponentRegistryScanFolder(const char* folderPath);

// The user's component folder as scanned on the first find (without trailing slash).
// Writes at most maxLength characters and the terminator; false when it does not fit.
Boolean AudioComponentRegistryGetUserFolder(char* buffer, UInt32 maxLength);

CF_EXTERN_C_END
