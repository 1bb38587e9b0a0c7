/*
 * Provides shared test setup: a temporary home folder for the whole process, a one-time lookup of
 * the product's registered component, an RAII wrapper that opens and disposes one audio unit
 * instance, access to the adapter object through a property, and a string converter for failure
 * messages.
 */
#include "HostFixture.h"

#include <stdlib.h>

#include <filesystem>

namespace {

// Tests never touch the user's own folders: HOME and the XDG folders point at a temporary
// folder from before the first system call on.
struct TemporaryHome {
    TemporaryHome() {
        char pattern[] = "/tmp/vmc-au-test-XXXXXX";
        // mkdtemp fills in the XXXXXX; failing to create the folder stops the run rather than
        // letting tests use the real home.
        if (mkdtemp(pattern) == nullptr) std::abort();
        path = pattern;
        setenv("HOME", path.c_str(), 1);
        setenv("XDG_DATA_HOME", (path + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (path + "/config").c_str(), 1);
    }
    ~TemporaryHome() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

// A namespace-scope object, so its constructor sets the variables during static initialisation and
// its destructor removes the folder at exit.
const TemporaryHome temporaryHome;

} // namespace

AudioComponent productComponent() {
    // The lambda runs once on the first call; the scan and lookup are not repeated, and a null
    // result is kept as well.
    static const AudioComponent component = [] {
        AudioComponentRegistryScanFolder(VMC_COMPONENTS_DIR);
        const AudioComponentDescription description{kProductType, kProductSubtype, kProductManufacturer, 0,
                                                    0};
        return AudioComponentFindNext(nullptr, &description);
    }();
    return component;
}

UnitInstance::UnitInstance() {
    AudioComponent component = productComponent();
    if (component == nullptr) {
        ADD_FAILURE() << "the product's component is not registered";
        // The failure is recorded but unit_ stays null, so dispose later does nothing.
        return;
    }
    const OSStatus status = AudioComponentInstanceNew(component, &unit_);
    EXPECT_EQ(status, noErr);
}

UnitInstance::~UnitInstance() {
    dispose();
}

OSStatus UnitInstance::dispose() {
    if (unit_ == nullptr) return noErr;
    const OSStatus status = AudioComponentInstanceDispose(unit_);
    // unit_ is cleared so the destructor after an explicit dispose returns noErr without disposing
    // again.
    unit_ = nullptr;
    return status;
}

AUAdapter* UnitInstance::adapter() const {
    AUAdapter* adapter = nullptr;
    // The property's value is the adapter pointer itself, so the size is that of a pointer.
    UInt32 size = sizeof adapter;
    EXPECT_EQ(AudioUnitGetProperty(unit_, AUAdapter::kAdapterObjectProperty, kAudioUnitScope_Global, 0,
                                   &adapter, &size),
              noErr);
    return adapter;
}

std::string toStdString(CFStringRef string) {
    if (string == nullptr) return "<null>";
    char text[512];
    // Text of 512 bytes or more does not fit with its terminator and shows as "<unconvertible>".
    if (!CFStringGetCString(string, text, sizeof text, kCFStringEncodingUTF8)) return "<unconvertible>";
    return text;
}
