#pragma once

#include <cstdint>
#include <functional>
#include <string>

// "<bundle>/Contents/Resources/<bundle name>.xml"; empty when the bundle path or name is empty or the
// name is not a plain file name.
std::string TQPageTableCachePath(const std::string& bundlePath, const std::string& bundleName);

// The page-table text (with its terminator) through a cache file at cachePath.
// With an existing file: its size S with a null buffer; with a buffer of at least S bytes the file's
// bytes and S; else 0, and the buffer is untouched. Without one: the text from generate is written to
// the file (none when cachePath is empty) and the answer is its length + 1 with a null buffer or a
// buffer large enough to receive it, which is then filled; 0 when generation fails, the file cannot be
// written or the buffer is too small. A positive answer with a buffer always means filled bytes.
int32_t TQPageTableFromCache(const std::string& cachePath, const std::function<bool(std::string&)>& generate,
                             char* buffer, int32_t size);
