/*
 * Reads and writes the unit's saved state as property-list files. Loading reads the whole file
 * into memory after size and type checks, then parses it as a property list. The result must be a
 * dictionary, and it is refused when any type, subtype or manufacturer number it holds differs
 * from the host's component description. It must also hold a data entry before the whole
 * dictionary goes to the host's restoreClassInfo. Saving asks the host for its class info, turns
 * it into XML and writes it through writeFileAtomically. Each Core Foundation object created here
 * is released on every return path.
 */
#include "tools/velmoranmc/PresetFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "sdk/corefoundation/CoreFoundation.h"
#include "tools/velmoranmc/FileWriting.h"

namespace velmoranmc {
namespace {

// Preset files are a few kilobytes; anything far larger is not one.
constexpr off_t kMaxStateFileSize = 16 * 1024 * 1024;

// Fills `bytes` with the file's exact contents, or sets `error` with kExitInput. The descriptor is
// closed on every return path. The length comes from fstat, so the loop stops once that many bytes
// have arrived.
bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes, ToolError& error) {
    // Opened without waiting: a named pipe or a device with no writer would block the open itself
    // forever, before the file could be looked at.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return error.set(kExitInput, "cannot read state file '" + path + "': " + std::strerror(errno));
    struct stat info {};
    // Only regular files get past this point, so directories, pipes and devices are refused before
    // any read is tried.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return error.set(kExitInput, "cannot read state file '" + path + "': not a regular file");
    }
    // Checked before the resize, so an oversized file allocates nothing. A file of exactly 16 MiB
    // is still accepted.
    if (info.st_size > kMaxStateFileSize) {
        ::close(fd);
        return error.set(kExitInput, "state file '" + path + "' is too large to be a preset");
    }
    // An empty file leaves `bytes` empty, and the read loop does not run at all.
    bytes.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) continue;
        // A zero return means the file ended earlier than fstat reported. read sets no errno at
        // end of file, so EIO supplies the reason for the message.
        if (got <= 0) {
            const int code = got < 0 ? errno : EIO;
            ::close(fd);
            return error.set(kExitInput, "cannot read state file '" + path + "': " + std::strerror(code));
        }
        done += static_cast<size_t>(got);
    }
    ::close(fd);
    return true;
}

// The entry as a 32-bit code when present and a number.
bool readCode(CFDictionaryRef dictionary, CFStringRef key, SInt64& out) {
    // CFDictionaryGetValue returns a borrowed reference, so nothing is released here.
    const void* value = CFDictionaryGetValue(dictionary, key);
    // A missing entry or a non-number gives false, which the caller treats as "nothing to
    // compare".
    if (value == nullptr || CFGetTypeID(value) != CFNumberGetTypeID()) return false;
    return CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt64Type, &out);
}

} // namespace

bool loadStateFile(UnitHost& host, const std::string& path, ToolError& error) {
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, bytes, error)) return false;
    CFDataRef data = CFDataCreate(kCFAllocatorDefault, bytes.data(), static_cast<CFIndex>(bytes.size()));
    if (data == nullptr) return error.set(kExitInput, "cannot read state file '" + path + "'");
    // No format or error output is requested, so any parse failure simply yields null.
    CFPropertyListRef list = CFPropertyListCreateWithData(kCFAllocatorDefault, data, 0, nullptr, nullptr);
    // The parsed list does not need the raw data, so the data is released at once.
    CFRelease(data);
    if (list == nullptr)
        return error.set(kExitInput, "state file '" + path + "' is not a property list (.aupreset)");
    if (CFGetTypeID(list) != CFDictionaryGetTypeID()) {
        CFRelease(list);
        return error.set(kExitInput, "state file '" + path + "' holds no preset dictionary");
    }
    const auto dictionary = static_cast<CFDictionaryRef>(list);
    SInt64 type = 0, subtype = 0, manufacturer = 0;
    // An absent entry never refuses the file. A preset with none of the three keys passes, and
    // only a present and different value counts as another plug-in's. For example, a matching type
    // with no subtype key passes.
    const bool hasType = readCode(dictionary, CFSTR("type"), type);
    const bool hasSubtype = readCode(dictionary, CFSTR("subtype"), subtype);
    const bool hasManufacturer = readCode(dictionary, CFSTR("manufacturer"), manufacturer);
    const AudioComponentDescription& ours = host.description();
    if ((hasType && type != static_cast<SInt64>(ours.componentType)) ||
        (hasSubtype && subtype != static_cast<SInt64>(ours.componentSubType)) ||
        (hasManufacturer && manufacturer != static_cast<SInt64>(ours.componentManufacturer))) {
        CFRelease(list);
        return error.set(kExitInput, "state file '" + path + "' belongs to another plug-in");
    }
    // Only the presence and type of "data" are checked here. restoreClassInfo receives the whole
    // dictionary, not just this entry.
    const void* chunk = CFDictionaryGetValue(dictionary, CFSTR("data"));
    if (chunk == nullptr || CFGetTypeID(chunk) != CFDataGetTypeID()) {
        CFRelease(list);
        return error.set(kExitInput, "state file '" + path + "' holds no state data");
    }
    // The dictionary is released after the restore whether or not it succeeded, so the host does
    // not take ownership of it.
    const bool restored = host.restoreClassInfo(list, path, error);
    CFRelease(list);
    return restored;
}

bool saveStateFile(UnitHost& host, const std::string& path, ToolError& error) {
    CFPropertyListRef classInfo = nullptr;
    // On success `classInfo` holds a reference that this function releases once it has been
    // serialized.
    if (!host.copyClassInfo(classInfo, error)) return false;
    CFDataRef xml =
        CFPropertyListCreateData(kCFAllocatorDefault, classInfo, kCFPropertyListXMLFormat_v1_0, 0, nullptr);
    CFRelease(classInfo);
    if (xml == nullptr)
        return error.set(kExitFailure, "the unit's state cannot be written as a property list");
    // The bytes are written straight from the XML buffer, which is released only after the write
    // returns.
    const bool written = writeFileAtomically(path, CFDataGetBytePtr(xml),
                                             static_cast<size_t>(CFDataGetLength(xml)), "state file", error);
    CFRelease(xml);
    return written;
}

} // namespace velmoranmc
