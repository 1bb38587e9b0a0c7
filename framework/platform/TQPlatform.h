#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Preferences ----------------------------------------------------------------

// Scopes of a preference domain: 0 shared by all products, 1 product, 2 product editor.
enum TQPreferenceScope : int32_t {
    kTQPreferenceScopeCommon = 0,
    kTQPreferenceScopeProduct = 1,
    kTQPreferenceScopeEditor = 2,
};

// "com.corvane.plugins.<short>" (1), "...<short>.<short>" (2), "com.corvane.plugins.Common" (0); ""
// otherwise. An effect's domain: framework/effect/TQEffectPreferences.h.
std::string preferenceDomainForShortName(const char* shortName, int32_t scope);

// Reads never fail: a missing, unreadable or non-numeric value gives the default.
int32_t readIntPreference(const char* key, int32_t defaultValue, const char* domain, bool allUsers);
float readFloatPreference(const char* key, const char* domain, bool allUsers, float defaultValue);
void writeIntPreference(const char* key, int32_t value, const char* domain, bool allUsers);
void writeFloatPreference(const char* key, const char* domain, bool allUsers, float value);

// User interaction -----------------------------------------------------------

// Modal informational message; false when either text is missing.
bool showMessageBox(const char* title, const char* text);
// Opens the address with the system's opener (xdg-open, started without a shell, the address
// as its one argument); true when the opener ran and reported success, or was still running
// after a grace period of about two seconds. Refuses a missing or empty address and one
// starting with "-". Waits for the opener, so call it off the render thread.
bool openURL(const char* address);
// Tests replace the opener program (looked up in PATH unless it holds a "/"); null restores it.
void setURLOpenerForTesting(const char* program);

// Clock ----------------------------------------------------------------------

// Monotonic milliseconds (wraps at 32 bits).
uint32_t millisecondClock();
// Tests replace the clock; null restores the system clock.
using TQClockFunction = uint32_t (*)();
void setMillisecondClockForTesting(TQClockFunction clock);

// Files and directories ------------------------------------------------------

FILE* openFile(const char* path, const char* mode);
// Creates the directory with exactly `mode`, without touching the process-wide umask.
// False when it exists already or cannot be created.
bool makeDirectory(const char* path, uint32_t mode);
// Size in bytes, or -1 when the file cannot be opened for reading or is no regular file.
int64_t fileSize(const char* path);

enum TQDirectoryEntryKind : int32_t {
    kTQDirectoryEntryOther = 0,
    kTQDirectoryEntryDirectory = 1,
    kTQDirectoryEntrySymbolicLink = 2,
};
struct TQDirectoryEntry {
    char name[2048]; // always terminated
    int32_t kind;
};
// Not reentrant: the entry lives in process-wide storage that the next call overwrites.
// The listing includes "." and "..". When openDirectory answers null there is nothing to
// close (the handle is null); otherwise closeDirectory ends the iteration.
const TQDirectoryEntry* openDirectory(const char* path, void** handle);
const TQDirectoryEntry* nextDirectoryEntry(void* handle);
void closeDirectory(void* handle);

// Text -----------------------------------------------------------------------

// Bounded formatted print; the buffer is always terminated; size 0 or a null buffer writes
// nothing. Answers what vsnprintf answers: the length of the whole text, even when cut.
int formatText(char* buffer, int32_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

struct TQVersion {
    int32_t major;
    int32_t minor;
    int32_t bugfix;
};
std::string versionText(const TQVersion& version);

// Processor ------------------------------------------------------------------

enum TQCpuFeature : uint32_t {
    kTQCpuComputed = 0x1,
    kTQCpuSSE = 0x2,
    kTQCpuSSE2 = 0x4,
    kTQCpuSSE3 = 0x8,
    kTQCpuSSE41 = 0x10,
    kTQCpuSSE42 = 0x20,
    kTQCpuPOPCNT = 0x40,
    kTQCpuAVX = 0x80,
    kTQCpuMXCSR = 0x100,
    kTQCpuFlushToZero = 0x200,
    kTQCpuDenormalsAreZero = 0x400,
};

// 1 under binary translation, 0 native or unknown, -1 on another error.
int32_t isTranslated();
// 7 x86, 0x100000C 64-bit ARM, 0 unknown.
int32_t cpuType();
int32_t cpu64BitCapable();
uint32_t cpuFeatures();
// The processor's 12-character vendor identification ("" when unknown).
const char* cpuVendor();
