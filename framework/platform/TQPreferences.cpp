/*
 * Stores and fetches single 32-bit integer and float preferences through Core Foundation's
 * preference API. The four public calls hand their key, domain and CF number type to readNumber or
 * writeNumber, which turn the C texts into UTF-8 CFStrings held by CFOwned, so each created object
 * is released on every return path. Reads fall back to the caller's default on any failure, and a
 * write is dropped when a text or number cannot be made. allUsers picks the any-user or
 * current-user set, and the host is always any host.
 */
#include "framework/platform/TQPlatform.h"

#include "sdk/corefoundation/CoreFoundation.h"

namespace {

// Owns one CF reference.
template <typename T> struct CFOwned {
    T ref;
    // Takes over a reference that is already owned; a null reference is accepted and never
    // released.
    explicit CFOwned(T r) : ref(r) {}
    ~CFOwned() {
        if (ref) CFRelease(ref);
    }
    CFOwned(const CFOwned&) = delete;
    CFOwned& operator=(const CFOwned&) = delete;
};

CFStringRef makeString(const char* text) {
    return text ? CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8) : nullptr;
}

CFStringRef userFor(bool allUsers) {
    return allUsers ? kCFPreferencesAnyUser : kCFPreferencesCurrentUser;
}

// Synchronises the domain and converts a stored number; false for anything else.
bool readNumber(const char* key, const char* domain, bool allUsers, CFNumberType type, void* out) {
    CFOwned<CFStringRef> cfKey(makeString(key));
    CFOwned<CFStringRef> cfDomain(makeString(domain));
    if (!cfKey.ref || !cfDomain.ref) return false;
    // Synchronising before the copy picks up values written elsewhere since this process last read
    // the domain.
    CFPreferencesSynchronize(cfDomain.ref, userFor(allUsers), kCFPreferencesAnyHost);
    CFOwned<CFPropertyListRef> value(
        CFPreferencesCopyValue(cfKey.ref, cfDomain.ref, userFor(allUsers), kCFPreferencesAnyHost));
    // A value stored as a string or any other non-number type is treated like a missing one.
    if (value.ref == nullptr || CFGetTypeID(value.ref) != CFNumberGetTypeID()) return false;
    // A lossy conversion still delivers the converted value.
    CFNumberGetValue(static_cast<CFNumberRef>(value.ref), type, out);
    return true;
}

void writeNumber(const char* key, const char* domain, bool allUsers, CFNumberType type, const void* value) {
    CFOwned<CFStringRef> cfKey(makeString(key));
    CFOwned<CFStringRef> cfDomain(makeString(domain));
    CFOwned<CFNumberRef> number(CFNumberCreate(kCFAllocatorDefault, type, value));
    // All three objects are made before the check, so CFOwned releases whichever of them
    // succeeded.
    if (!cfKey.ref || !cfDomain.ref || !number.ref) return;
    CFPreferencesSetValue(cfKey.ref, number.ref, cfDomain.ref, userFor(allUsers), kCFPreferencesAnyHost);
    // Synchronising right after the set writes the value out at once rather than at some later
    // point.
    CFPreferencesSynchronize(cfDomain.ref, userFor(allUsers), kCFPreferencesAnyHost);
}

} // namespace

int32_t readIntPreference(const char* key, int32_t defaultValue, const char* domain, bool allUsers) {
    int32_t value = defaultValue;
    return readNumber(key, domain, allUsers, kCFNumberSInt32Type, &value) ? value : defaultValue;
}

float readFloatPreference(const char* key, const char* domain, bool allUsers, float defaultValue) {
    float value = defaultValue;
    return readNumber(key, domain, allUsers, kCFNumberFloat32Type, &value) ? value : defaultValue;
}

void writeIntPreference(const char* key, int32_t value, const char* domain, bool allUsers) {
    writeNumber(key, domain, allUsers, kCFNumberSInt32Type, &value);
}

void writeFloatPreference(const char* key, const char* domain, bool allUsers, float value) {
    writeNumber(key, domain, allUsers, kCFNumberFloat32Type, &value);
}
