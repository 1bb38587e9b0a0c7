/*
 * Keeps a process-wide, mutex-guarded list of audio components ordered by origin, fills it from
 * in-process registrations and from `.component` bundles whose Info.plist is parsed with Core
 * Foundation, and creates and destroys instances of them. The first find or count triggers a
 * one-time scan of the user's folder, and hosts may add folders at any time. Creating an instance
 * resolves the component's factory lazily (dlopen and dlsym on first use) and reserves a reusable
 * instance record under the lock. The lock is then dropped while the plug-in opens. A record's
 * state drives recycling: zero is free, one is reserved during an open, and the live value marks
 * an accepted instance.
 */
#include "sdk/audiounit/AudioComponentRegistry.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "sdk/audiounit/internal/ComponentRecords.h"
#include "sdk/corefoundation/CoreFoundation.h"

namespace {

// Where a component came from decides the search order: components a host registered in
// process, then those of folders the host named, then the user's folder.
enum Rank { kRankRegistered = 0, kRankNamedFolder = 1, kRankUserFolder = 2 };

// One list position: the origin rank used for ordering and the component it owns. The unique_ptr
// keeps the component's address fixed when the vector grows or shifts, so handles given to callers
// stay valid.
struct Entry {
    Rank rank;
    std::unique_ptr<OpaqueAudioComponent> component;
};

// entries, scannedBundles and userFolderScanned are only touched with lock held. Instance records
// are handed out and released under it, while their state is also read without it.
struct Registry {
    std::mutex lock;
    std::vector<Entry> entries;
    // Resolved bundle paths already read, so a bundle reached twice (repeated scans, symlinks,
    // trailing slashes) adds its components once.
    std::set<std::string> scannedBundles;
    bool userFolderScanned = false;
    // Instance records live as long as the process (see ComponentRecords.h).
    std::deque<ComponentInstanceRecord> instances;
};

// Allocated once and never deleted, so the registry is not torn down by static destruction at
// exit.
Registry& registry() {
    static Registry* instance = new Registry();
    return *instance;
}

// Keeps entries sorted by rank and places the new one after every entry of the same or lower rank.
// With ranks [0, 1, 1, 2], a rank-1 entry goes to index 3, so within a rank older entries are
// found first.
void insertEntry(Registry& reg, Rank rank, std::unique_ptr<OpaqueAudioComponent> component) {
    auto position = reg.entries.begin();
    while (position != reg.entries.end() && position->rank <= rank)
        ++position;
    reg.entries.insert(position, Entry{rank, std::move(component)});
}

bool endsWith(const std::string& text, const char* suffix) {
    const size_t length = std::strlen(suffix);
    return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

// stat follows symlinks, so a link to a bundle folder counts as a directory.
bool isDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A four-character code from a plist value: a string of exactly four ASCII characters
// (first character most significant) or a number.
bool readFourCharCode(CFTypeRef value, OSType& out) {
    if (value == nullptr) return false;
    if (CFGetTypeID(value) == CFStringGetTypeID()) {
        // Holds seven characters and the terminator. CFStringGetCString fails when the string does
        // not fit or is not ASCII, and the length check then keeps only four-character strings.
        char text[8];
        if (!CFStringGetCString(static_cast<CFStringRef>(value), text, sizeof text, kCFStringEncodingASCII))
            return false;
        if (std::strlen(text) != 4) return false;
        // Packs the first character into the top byte: "abcd" becomes 0x61626364.
        out = (static_cast<OSType>(static_cast<unsigned char>(text[0])) << 24) |
              (static_cast<OSType>(static_cast<unsigned char>(text[1])) << 16) |
              (static_cast<OSType>(static_cast<unsigned char>(text[2])) << 8) |
              static_cast<OSType>(static_cast<unsigned char>(text[3]));
        return true;
    }
    if (CFGetTypeID(value) == CFNumberGetTypeID()) {
        SInt64 number = 0;
        if (!CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt64Type, &number)) return false;
        // Numbers outside the unsigned 32-bit range are refused rather than truncated.
        if (number < 0 || number > 0xFFFFFFFFLL) return false;
        out = static_cast<OSType>(number);
        return true;
    }
    return false;
}

bool readString(CFTypeRef value, std::string& out) {
    if (value == nullptr || CFGetTypeID(value) != CFStringGetTypeID()) return false;
    const CFIndex units = CFStringGetLength(static_cast<CFStringRef>(value));
    // Worst-case UTF-8 byte count for the string. Strings needing more than 65536 bytes are
    // refused, and one extra byte holds the terminator.
    const CFIndex room = CFStringGetMaximumSizeForEncoding(units, kCFStringEncodingUTF8);
    if (room == kCFNotFound || room > 65536) return false;
    std::vector<char> text(static_cast<size_t>(room) + 1);
    if (!CFStringGetCString(static_cast<CFStringRef>(value), text.data(), static_cast<CFIndex>(text.size()),
                            kCFStringEncodingUTF8))
        return false;
    out = text.data();
    return true;
}

CFTypeRef dictionaryValue(CFDictionaryRef dictionary, CFStringRef key) {
    return CFDictionaryGetValue(dictionary, key);
}

// The executable name must stay inside Contents/MacOS.
bool isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// Reads the bundle's Info.plist into one component per usable AudioComponents entry and loads no
// code. The URL and bundle are created here and released, while the info dictionary is only
// borrowed from the bundle.
std::vector<std::unique_ptr<OpaqueAudioComponent>> readBundle(const std::string& bundlePath) {
    std::vector<std::unique_ptr<OpaqueAudioComponent>> found;
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault,
                                                           reinterpret_cast<const UInt8*>(bundlePath.c_str()),
                                                           static_cast<CFIndex>(bundlePath.size()), true);
    if (url == nullptr) return found;
    CFBundleRef bundle = CFBundleCreate(kCFAllocatorDefault, url);
    CFRelease(url);
    if (bundle == nullptr) return found;

    CFDictionaryRef info = CFBundleGetInfoDictionary(bundle);
    std::string executable;
    CFTypeRef components = info != nullptr ? dictionaryValue(info, CFSTR("AudioComponents")) : nullptr;
    // The bundle yields nothing unless the plist names an executable that is a plain file name and
    // has an AudioComponents array.
    if (info != nullptr && readString(dictionaryValue(info, CFSTR("CFBundleExecutable")), executable) &&
        isPlainFileName(executable) && components != nullptr &&
        CFGetTypeID(components) == CFArrayGetTypeID()) {
        const CFIndex count = CFArrayGetCount(static_cast<CFArrayRef>(components));
        for (CFIndex i = 0; i < count; ++i) {
            CFTypeRef item = CFArrayGetValueAtIndex(static_cast<CFArrayRef>(components), i);
            if (item == nullptr || CFGetTypeID(item) != CFDictionaryGetTypeID()) continue;
            CFDictionaryRef entry = static_cast<CFDictionaryRef>(item);
            auto component = std::make_unique<OpaqueAudioComponent>();
            // An entry lacking a readable type, subtype or manufacturer, or a non-empty
            // factoryFunction, is skipped, while other entries of the same bundle are still read.
            if (!readFourCharCode(dictionaryValue(entry, CFSTR("type")),
                                  component->description.componentType) ||
                !readFourCharCode(dictionaryValue(entry, CFSTR("subtype")),
                                  component->description.componentSubType) ||
                !readFourCharCode(dictionaryValue(entry, CFSTR("manufacturer")),
                                  component->description.componentManufacturer) ||
                !readString(dictionaryValue(entry, CFSTR("factoryFunction")), component->factoryName) ||
                component->factoryName.empty())
                continue;
            // A missing or non-string name falls back to the executable name.
            if (!readString(dictionaryValue(entry, CFSTR("name")), component->name))
                component->name = executable;
            CFTypeRef version = dictionaryValue(entry, CFSTR("version"));
            SInt64 versionNumber = 0;
            // A missing, non-numeric or out-of-range version leaves the component's version as
            // constructed.
            if (version != nullptr && CFGetTypeID(version) == CFNumberGetTypeID() &&
                CFNumberGetValue(static_cast<CFNumberRef>(version), kCFNumberSInt64Type, &versionNumber) &&
                versionNumber >= 0 && versionNumber <= 0xFFFFFFFFLL)
                component->version = static_cast<UInt32>(versionNumber);
            component->bundlePath = bundlePath;
            // Only the path is stored; the library is opened by resolveFactory on the first
            // instance.
            component->binaryPath = bundlePath + "/Contents/MacOS/" + executable;
            found.push_back(std::move(component));
        }
    }
    CFRelease(bundle);
    return found;
}

// Called with the registry locked.
UInt32 scanFolderLocked(Registry& reg, const std::string& folder, Rank rank) {
    std::vector<std::string> bundles;
    std::string trimmed = folder;
    // Trailing slashes are dropped but a lone "/" is kept, so "/x/Foo.component/" is taken as a
    // bundle itself rather than a folder to list.
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    if (endsWith(trimmed, ".component")) {
        bundles.push_back(trimmed);
    } else if (DIR* directory = ::opendir(trimmed.c_str())) {
        while (const dirent* item = ::readdir(directory)) {
            const std::string name = item->d_name;
            // An item named just ".component" is ignored; matches that are not directories are
            // filtered out below.
            if (endsWith(name, ".component") && name != ".component") bundles.push_back(trimmed + "/" + name);
        }
        ::closedir(directory);
    }
    UInt32 added = 0;
    for (const std::string& bundlePath : bundles) {
        if (!isDirectory(bundlePath)) continue;
        char resolved[PATH_MAX];
        // The resolved path is both the duplicate key and the path read from; if realpath fails,
        // the path as given is used.
        const std::string key = ::realpath(bundlePath.c_str(), resolved) != nullptr ? resolved : bundlePath;
        // The bundle is marked as scanned before it is read, so a bundle that yielded nothing is
        // not read again by later scans.
        if (!reg.scannedBundles.insert(key).second) continue;
        for (auto& component : readBundle(key)) {
            insertEntry(reg, rank, std::move(component));
            // Counts components, not bundles.
            ++added;
        }
    }
    return added;
}

// XDG_DATA_HOME is used only when absolute, otherwise HOME plus /.local/share. When neither is
// absolute the answer is empty and no user folder is scanned.
std::string userFolder() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    std::string base;
    if (dataHome != nullptr && dataHome[0] == '/') {
        base = dataHome;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/') return {};
        base = std::string(home) + "/.local/share";
    }
    return base + "/Audio/Plug-Ins/Components";
}

void ensureUserFolderScanned(Registry& reg) {
    if (reg.userFolderScanned) return;
    // Set before scanning, so the scan happens at most once per process, even when the folder is
    // missing. Bundles placed there afterwards are not picked up by finds.
    reg.userFolderScanned = true;
    const std::string folder = userFolder();
    if (!folder.empty()) scanFolderLocked(reg, folder, kRankUserFolder);
}

// A null description matches everything and zero fields are wildcards; the flags fields are never
// compared.
bool matches(const AudioComponentDescription& have, const AudioComponentDescription* want) {
    if (want == nullptr) return true;
    return (want->componentType == 0 || want->componentType == have.componentType) &&
           (want->componentSubType == 0 || want->componentSubType == have.componentSubType) &&
           (want->componentManufacturer == 0 || want->componentManufacturer == have.componentManufacturer);
}

// Linear search by address. It rejects handles that did not come from this registry before they
// are dereferenced.
bool isKnownComponent(Registry& reg, AudioComponent component) {
    for (const Entry& entry : reg.entries)
        if (entry.component.get() == component) return true;
    return false;
}

// Loads the bundle's binary and resolves its factory; called with the registry locked.
OSStatus resolveFactory(OpaqueAudioComponent& component) {
    // Already resolved, or registered in process with a factory or classic entry, so there is
    // nothing to load.
    if (component.factory != nullptr || component.classicEntry != nullptr) return noErr;
    if (component.binaryHandle == nullptr) {
        // The handle stays on the component, so a later attempt after a dlsym failure does not
        // open the library again.
        component.binaryHandle = ::dlopen(component.binaryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (component.binaryHandle == nullptr) return kAudio_FileNotFoundError;
    }
    void* symbol = ::dlsym(component.binaryHandle, component.factoryName.c_str());
    // A missing factory symbol leaves factory unset, so the next instance attempt looks it up
    // again.
    if (symbol == nullptr) return invalidComponentID;
    component.factory = reinterpret_cast<AudioComponentFactoryFunction>(symbol);
    return noErr;
}

// Reuses the first free record (state zero), otherwise appends one. A deque keeps existing records
// at fixed addresses when it grows, and records are the instance handles callers hold.
ComponentInstanceRecord* takeRecord(Registry& reg) {
    for (ComponentInstanceRecord& record : reg.instances)
        if (record.state.load() == 0) return &record;
    return &reg.instances.emplace_back();
}

void releaseRecord(ComponentInstanceRecord* record) {
    record->plugIn = nullptr;
    record->classicEntry = nullptr;
    record->classicStorage = nullptr;
    record->component = nullptr;
    // Stored last with release ordering, so a thread that acquires the record as free also sees
    // its cleared fields.
    record->state.store(0, std::memory_order_release);
}

} // namespace

extern "C" {

UInt32 AudioComponentRegistryScanFolder(const char* folderPath) {
    // A null or empty path adds nothing and reports zero.
    if (folderPath == nullptr || folderPath[0] == 0) return 0;
    Registry& reg = registry();
    std::lock_guard<std::mutex> guard(reg.lock);
    return scanFolderLocked(reg, folderPath, kRankNamedFolder);
}

Boolean AudioComponentRegistryGetUserFolder(char* buffer, UInt32 maxLength) {
    if (buffer == nullptr) return false;
    const std::string folder = userFolder();
    // maxLength counts characters without the terminator, so the buffer needs maxLength + 1 bytes:
    // a ten-character folder fits maxLength 10 and writes eleven bytes. With no usable home, the
    // empty string is written and true returned.
    if (folder.size() > maxLength) {
        buffer[0] = 0;
        return false;
    }
    std::memcpy(buffer, folder.c_str(), folder.size() + 1);
    return true;
}

AudioComponent AudioComponentFindNext(AudioComponent inComponent, const AudioComponentDescription* inDesc) {
    Registry& reg = registry();
    std::lock_guard<std::mutex> guard(reg.lock);
    ensureUserFolderScanned(reg);
    // The previous answer is located by address, not index, because in-process registrations
    // insert ahead of it and shift positions. A handle not in the list ends the search.
    size_t start = 0;
    if (inComponent != nullptr) {
        for (size_t i = 0; i < reg.entries.size(); ++i)
            if (reg.entries[i].component.get() == inComponent) start = i + 1;
        if (start == 0) return nullptr;
    }
    for (size_t i = start; i < reg.entries.size(); ++i)
        if (matches(reg.entries[i].component->description, inDesc)) return reg.entries[i].component.get();
    return nullptr;
}

UInt32 AudioComponentCount(const AudioComponentDescription* inDesc) {
    Registry& reg = registry();
    std::lock_guard<std::mutex> guard(reg.lock);
    ensureUserFolderScanned(reg);
    UInt32 count = 0;
    for (const Entry& entry : reg.entries)
        if (matches(entry.component->description, inDesc)) ++count;
    return count;
}

OSStatus AudioComponentCopyName(AudioComponent inComponent, CFStringRef* outName) {
    // outName is cleared right after this check, so every later failure leaves NULL there.
    if (outName == nullptr) return kAudio_ParamError;
    *outName = nullptr;
    Registry& reg = registry();
    std::lock_guard<std::mutex> guard(reg.lock);
    if (!isKnownComponent(reg, inComponent)) return kAudio_ParamError;
    *outName =
        CFStringCreateWithCString(kCFAllocatorDefault, inComponent->name.c_str(), kCFStringEncodingUTF8);
    // A failed string creation is reported as a parameter error.
    return *outName != nullptr ? noErr : kAudio_ParamError;
}

OSStatus AudioComponentGetDescription(AudioComponent inComponent, AudioComponentDescription* outDesc) {
    if (outDesc == nullptr) return kAudio_ParamError;
    Registry& reg = registry();
    std::lock_guard<std::mutex> guard(reg.lock);
    if (!isKnownComponent(reg, inComponent)) return kAudio_ParamError;
    *outDesc = inComponent->description;
    return noErr;
}

OSStatus AudioComponentGetVersion(AudioComponent inComponent, UInt32* outVersion) {
    if (outVersion == nullptr) return kAudio_ParamError;
    Registry& reg = registry();
    std::lock_guard<std::mutex> guard(reg.lock);
    if (!isKnownComponent(reg, inComponent)) return kAudio_ParamError;
    *outVersion = inComponent->version;
    return noErr;
}

namespace {

// An in-process component: registered by the host itself, found before any bundle.
AudioComponent registerInProcess(const AudioComponentDescription& description, CFStringRef name,
                                 UInt32 version, AudioComponentFactoryFunction factory,
                                 ComponentRoutine classicEntry) {
    // The component is built before taking the lock, and its handle is taken before the unique_ptr
    // moves into the list.
    auto component = std::make_unique<OpaqueAudioComponent>();
    component->description = description;
    // Flags are zeroed, so registered descriptions always report no flags.
    component->description.componentFlags = 0;
    component->description.componentFlagsMask = 0;
    // An unreadable or missing name leaves an empty name rather than failing the registration.
    if (!readString(name, component->name)) component->name.clear();
    component->version = version;
    component->factory = factory;
    component->classicEntry = classicEntry;
    AudioComponent handle = component.get();
    Registry& reg = registry();
    std::lock_guard<std::mutex> guard(reg.lock);
    insertEntry(reg, kRankRegistered, std::move(component));
    return handle;
}

} // namespace

AudioComponent AudioComponentRegister(const AudioComponentDescription* inDesc, CFStringRef inName,
                                      UInt32 inVersion, AudioComponentFactoryFunction inFactory) {
    if (inDesc == nullptr || inFactory == nullptr) return nullptr;
    return registerInProcess(*inDesc, inName, inVersion, inFactory, nullptr);
}

AudioComponent AudioComponentRegisterClassicEntry(const AudioComponentDescription* inDesc, CFStringRef inName,
                                                  UInt32 inVersion, ComponentRoutine inEntry) {
    if (inDesc == nullptr || inEntry == nullptr) return nullptr;
    return registerInProcess(*inDesc, inName, inVersion, nullptr, inEntry);
}

OSStatus AudioComponentInstanceNew(AudioComponent inComponent, AudioComponentInstance* outInstance) {
    if (outInstance == nullptr) return kAudio_ParamError;
    *outInstance = nullptr;
    Registry& reg = registry();
    ComponentInstanceRecord* record = nullptr;
    AudioComponentFactoryFunction factory = nullptr;
    ComponentRoutine classicEntry = nullptr;
    AudioComponentDescription description{};
    {
        // Under the lock the code validates, resolves the factory and copies what the open needs,
        // so the plug-in can run unlocked below.
        std::lock_guard<std::mutex> guard(reg.lock);
        if (!isKnownComponent(reg, inComponent)) return kAudio_ParamError;
        const OSStatus status = resolveFactory(*inComponent);
        if (status != noErr) return status;
        factory = inComponent->factory;
        classicEntry = inComponent->classicEntry;
        description = inComponent->description;
        // The record's nonzero state reserves it, so takeRecord on another thread cannot hand it
        // out while the lock is released.
        record = takeRecord(reg);
        record->component = inComponent;
        // Reserved for this open; becomes live once the plug-in accepted it.
        record->state.store(1);
    }

    // The plug-in's open may call back into the system (find its component, add listeners):
    // the registry stays unlocked meanwhile.
    OSStatus status = noErr;
    if (factory != nullptr) {
        AudioComponentPlugInInterface* plugIn = factory(&description);
        // An interface missing any of Open, Close or Lookup is refused with kAudio_MemFullError,
        // and the record is released below.
        if (plugIn == nullptr || plugIn->Open == nullptr || plugIn->Close == nullptr ||
            plugIn->Lookup == nullptr) {
            status = kAudio_MemFullError;
        } else {
            record->plugIn = plugIn;
            // The record turns live before Open, so calls the plug-in makes on its own instance
            // during Open pass the liveness checks.
            record->state.store(ComponentInstanceRecord::kLive, std::memory_order_release);
            // A failed open releases the plug-in's own record.
            status = plugIn->Open(plugIn, record);
        }
    } else {
        record->classicEntry = classicEntry;
        record->state.store(ComponentInstanceRecord::kLive, std::memory_order_release);
        // A classic open passes selector kComponentOpenSelect with the record as the one parameter
        // and no storage yet. The entry may attach storage through SetComponentInstanceStorage.
        struct {
            UInt8 flags;
            UInt8 paramSize;
            SInt16 what;
            UInt32 padding;
            long params[1];
        } block{0, 0, kComponentOpenSelect, 0, {reinterpret_cast<long>(record)}};
        status = classicEntry(reinterpret_cast<ComponentParameters*>(&block), nullptr);
    }
    // On any failed open the record goes back to the free pool under the lock, and outInstance
    // stays NULL.
    if (status != noErr) {
        std::lock_guard<std::mutex> guard(reg.lock);
        releaseRecord(record);
        return status;
    }
    *outInstance = record;
    return noErr;
}

OSStatus AudioComponentInstanceDispose(AudioComponentInstance inInstance) {
    // Close runs without the registry lock. The record is released whatever Close returns, and
    // that status is passed back.
    if (!AudioComponentRegistryInternal::isLiveInstance(inInstance)) return kAudio_ParamError;
    OSStatus status = noErr;
    if (inInstance->plugIn != nullptr) {
        status = inInstance->plugIn->Close(inInstance->plugIn);
    } else if (inInstance->classicEntry != nullptr) {
        // Same block layout as the open, with kComponentCloseSelect, and the entry also gets the
        // storage it attached.
        struct {
            UInt8 flags;
            UInt8 paramSize;
            SInt16 what;
            UInt32 padding;
            long params[1];
        } block{0, 0, kComponentCloseSelect, 0, {reinterpret_cast<long>(inInstance)}};
        status = inInstance->classicEntry(reinterpret_cast<ComponentParameters*>(&block),
                                          inInstance->classicStorage);
    }
    Registry& reg = registry();
    std::lock_guard<std::mutex> guard(reg.lock);
    releaseRecord(inInstance);
    return status;
}

AudioComponent AudioComponentInstanceGetComponent(AudioComponentInstance inInstance) {
    // Accepts reserved as well as live records, so a plug-in can ask for its component from inside
    // its open.
    if (inInstance == nullptr || inInstance->state.load() == 0) return nullptr;
    return inInstance->component;
}

void SetComponentInstanceStorage(ComponentInstance aComponentInstance, void* theStorage) {
    // Any nonzero state is accepted; a null or free record is silently ignored.
    if (aComponentInstance != nullptr && aComponentInstance->state.load() != 0)
        aComponentInstance->classicStorage = theStorage;
}

void* GetComponentInstanceStorage(ComponentInstance aComponentInstance) {
    // Only a live instance answers its storage; otherwise NULL.
    if (!AudioComponentRegistryInternal::isLiveInstance(aComponentInstance)) return nullptr;
    return aComponentInstance->classicStorage;
}

} // extern "C"
