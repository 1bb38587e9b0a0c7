/*
 * Implements a subset of CFPreferences that stores each application domain as an XML property list
 * in the user's config folder. A process-wide table maps each file path to a Domain: the cached
 * values, read from the file on first use, and the changes made since the last Synchronize.
 * CFPreferencesSetValue updates both. CFPreferencesSynchronize rereads the file, applies the
 * pending changes, writes it atomically and then replaces the cache. One mutex guards the table
 * and all Domain state, and file work happens while it is held.
 */
#include "sdk/corefoundation/CFPreferences.h"
#include "sdk/corefoundation/CFPropertyList.h"
#include "sdk/corefoundation/internal/CFContainers.h"
#include "sdk/corefoundation/internal/CFFileIO.h"
#include "sdk/corefoundation/internal/CFStringInternal.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// 16 MiB; a larger file reads as an empty domain.
constexpr size_t kMaxPreferenceFileBytes = 16u << 20;

// pending is keyed by the UTF-8 text of the key and owns one reference to each non-NULL value.
struct Domain {
    CFMutableDictionaryRef values = nullptr;  // the file's contents with the pending changes applied
    std::map<std::string, CFTypeRef> pending; // key -> value to store (retained) or NULL to remove
};

std::mutex& preferencesMutex() {
    // Allocated and never destroyed, so calls made during static destruction still find a valid
    // mutex; the same holds for the table below.
    static std::mutex& mutex = *new std::mutex;
    return mutex;
}

// Keyed by file path, so that a changed HOME or XDG_CONFIG_HOME gives other domains.
std::map<std::string, Domain>& domains() {
    static auto& table = *new std::map<std::string, Domain>;
    return table;
}

bool isOneOf(CFStringRef name, CFStringRef a, CFStringRef b) {
    return cfIsType(name, kCFTypeIDString) && (CFEqual(name, a) || CFEqual(name, b));
}

std::string configFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/') return xdg; // relative values are ignored, as the XDG rules say
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return std::string(home) + "/.config";
    // 16 KiB for the strings of the password entry; if that is too small the call fails and no
    // folder is found.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] != '\0')
        return std::string(found->pw_dir) + "/.config";
    return {};
}

// The file of the domain, or "" when the domain or user/host pair is refused.
std::string domainFile(CFStringRef applicationID, CFStringRef userName, CFStringRef hostName) {
    // The user and host are only validated: every accepted pair maps to the same file.
    if (!isOneOf(userName, kCFPreferencesCurrentUser, kCFPreferencesAnyUser) ||
        !isOneOf(hostName, kCFPreferencesAnyHost, kCFPreferencesCurrentHost) ||
        !cfIsType(applicationID, kCFTypeIDString))
        return {};
    std::string_view domain = cfStringView(applicationID);
    // The domain names a file inside the folder and nothing else.
    if (domain.empty() || domain.front() == '.' || domain.find('/') != std::string_view::npos) return {};
    std::string folder = configFolder();
    if (folder.empty()) return {};
    // E.g. "com.example.app" gives "<folder>/com.example.app.plist"; ".." and "a/b" were refused
    // above.
    return folder + "/" + std::string(domain) + ".plist";
}

CFMutableDictionaryRef emptyDictionary() {
    return CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                     &kCFTypeDictionaryValueCallBacks);
}

// A missing, unreadable or damaged file reads as an empty domain; the file is left as it is.
CFMutableDictionaryRef readDomainFile(const std::string& path) {
    // Any read result other than Ok returns the empty dictionary, or NULL if creating it failed.
    CFMutableDictionaryRef result = emptyDictionary();
    std::vector<uint8_t> bytes;
    if (result == nullptr || cfReadFile(path, bytes, kMaxPreferenceFileBytes) != CFReadResult::Ok)
        return result;
    CFDataRef data = CFDataCreate(nullptr, bytes.data(), static_cast<CFIndex>(bytes.size()));
    CFPropertyListRef plist =
        CFPropertyListCreateWithData(nullptr, data, kCFPropertyListImmutable, nullptr, nullptr);
    CFRelease(data);
    // A top level that is not a dictionary is ignored; entries are copied because the parse is
    // immutable.
    if (cfIsType(plist, kCFTypeIDDictionary)) {
        for (const auto& [key, value] : static_cast<CFDictionaryRef>(plist)->entries)
            CFDictionarySetValue(result, key, value);
    }
    CFRelease(plist);
    return result;
}

void applyPending(CFMutableDictionaryRef values, const std::map<std::string, CFTypeRef>& pending) {
    for (const auto& [key, value] : pending) {
        // The key is rebuilt as a CFString from its stored UTF-8; a key that cannot be created is
        // skipped.
        CFStringRef cfKey = cfStringCreateUtf8(key.data(), key.size());
        if (cfKey == nullptr) continue;
        if (value)
            CFDictionarySetValue(values, cfKey, value);
        else
            CFDictionaryRemoveValue(values, cfKey);
        CFRelease(cfKey);
    }
}

Domain& loadedDomain(const std::string& path) {
    // operator[] creates an empty Domain for a new path, so the file is read once per path until
    // CFPreferencesSynchronize replaces the values.
    Domain& domain = domains()[path];
    // If creating the dictionary failed, values stays NULL and the read is retried on the next
    // access.
    if (domain.values == nullptr) domain.values = readDomainFile(path);
    return domain;
}

bool writeDomainFile(const std::string& path, CFDictionaryRef values) {
    CFDataRef data = CFPropertyListCreateData(nullptr, values, kCFPropertyListXMLFormat_v1_0, 0, nullptr);
    if (data == nullptr) return false;
    // The folder is created 0700 and the file 0600, so only the owner can read them.
    bool ok = cfMakeDirectories(path.substr(0, path.rfind('/')), 0700) &&
              cfWriteFileReplacing(path, data->bytes.data(), data->bytes.size(), 0600);
    CFRelease(data);
    return ok;
}

} // namespace

extern "C" {

CF_CONSTANT_STRING(kCFPreferencesAnyHost, "kCFPreferencesAnyHost");
CF_CONSTANT_STRING(kCFPreferencesCurrentHost, "kCFPreferencesCurrentHost");
CF_CONSTANT_STRING(kCFPreferencesAnyUser, "kCFPreferencesAnyUser");
CF_CONSTANT_STRING(kCFPreferencesCurrentUser, "kCFPreferencesCurrentUser");

CFPropertyListRef CFPreferencesCopyValue(CFStringRef key, CFStringRef applicationID, CFStringRef userName,
                                         CFStringRef hostName) {
    if (!cfIsType(key, kCFTypeIDString)) return nullptr;
    try {
        std::string path = domainFile(applicationID, userName, hostName);
        if (path.empty()) return nullptr;
        std::lock_guard<std::mutex> lock(preferencesMutex());
        Domain& domain = loadedDomain(path);
        // The value is retained for the caller, who owns the returned reference.
        return CFRetain(CFDictionaryGetValue(domain.values, key));
    } catch (const std::exception&) {
        return nullptr;
    }
}

void CFPreferencesSetValue(CFStringRef key, CFPropertyListRef value, CFStringRef applicationID,
                           CFStringRef userName, CFStringRef hostName) {
    if (!cfIsType(key, kCFTypeIDString)) return;
    // Only values that can be written as XML are accepted, because CFPreferencesSynchronize writes
    // XML; NULL means remove.
    if (value != nullptr && !CFPropertyListIsValid(value, kCFPropertyListXMLFormat_v1_0)) return;
    try {
        std::string path = domainFile(applicationID, userName, hostName);
        if (path.empty()) return;
        std::lock_guard<std::mutex> lock(preferencesMutex());
        Domain& domain = loadedDomain(path);
        // NULL when creating the dictionary failed; the change is dropped.
        if (domain.values == nullptr) return;
        // An existing entry is kept, so the last call for a key wins: setting "k" to 1 and then 2
        // releases 1 and retains 2.
        auto [entry, inserted] = domain.pending.try_emplace(std::string(cfStringView(key)), nullptr);
        CFRelease(entry->second);
        entry->second = CFRetain(value);
        // The cache changes at once, so CFPreferencesCopyValue sees the value before any
        // Synchronize.
        if (value)
            CFDictionarySetValue(domain.values, key, value);
        else
            CFDictionaryRemoveValue(domain.values, key);
    } catch (const std::exception&) {
    }
}

Boolean CFPreferencesSynchronize(CFStringRef applicationID, CFStringRef userName, CFStringRef hostName) {
    try {
        std::string path = domainFile(applicationID, userName, hostName);
        if (path.empty()) return false;
        std::lock_guard<std::mutex> lock(preferencesMutex());
        Domain& domain = domains()[path];
        // Changes made by others since the last read are kept; ours go on top.
        CFMutableDictionaryRef fresh = readDomainFile(path);
        if (fresh == nullptr) return false;
        if (!domain.pending.empty()) {
            applyPending(fresh, domain.pending);
            // On a failed write, pending and the cached values stay as they were, so a later call
            // can try again.
            if (!writeDomainFile(path, fresh)) {
                CFRelease(fresh);
                return false;
            }
            // Pending references are released only once the file has been written.
            for (auto& [key, value] : domain.pending)
                CFRelease(value);
            domain.pending.clear();
        }
        // The cache is replaced even without pending changes, so a Synchronize also picks up edits
        // made by others.
        CFRelease(domain.values);
        domain.values = fresh;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // extern "C"
