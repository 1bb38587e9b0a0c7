#pragma once

// File helpers shared by preferences, bundles and URL writing.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

enum class CFReadResult { Ok, Missing, Failed, TooLarge };

// Reads a whole regular file of at most maxBytes bytes.
CFReadResult cfReadFile(const std::string& path, std::vector<uint8_t>& out, size_t maxBytes);

// Replaces the file with the bytes: written to a new file in the same folder, flushed and
// renamed over the old one, so a reader sees the old or the new contents, never a mixture.
// The new file gets `mode` minus the process's file-creation mask.
bool cfWriteFileReplacing(const std::string& path, const void* bytes, size_t length, mode_t mode);

// Creates the missing folders of the path (each with `mode` minus the creation mask).
bool cfMakeDirectories(const std::string& path, mode_t mode);
