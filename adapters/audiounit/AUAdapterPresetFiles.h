#pragma once

#include <cstdint>
#include <string>

// Where the preset files of the factory presets and of the default state go, and their names.

// The user's library folder: $XDG_DATA_HOME, else $HOME/.local/share (only absolute paths
// count); empty when there is none.
std::string AUUserLibraryFolder();

// A preset name as a part of a file name that stays inside its folder: every "/" becomes "-",
// leading dots become "_", and the text is cut to 63 bytes without splitting a character.
std::string AUSafePresetName(const char* name);

// "<folder>NN <name>.aupreset" for factory preset index (0-based, numbered from 1 with two
// digits, three from 100 presets on), "<folder>Default.aupreset" for index == count.
std::string AUPresetFileName(const std::string& folder, int32_t index, int32_t count, const char* name);
