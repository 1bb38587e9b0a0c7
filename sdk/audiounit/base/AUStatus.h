#pragma once

// Statuses raised inside a unit and their conversion at the entry points: nothing that a
// method raises crosses into the host.

#include <new>

#include "sdk/audiounit/CoreAudioTypes.h"

// What the base classes and their subclasses raise where they cannot return a status
// (constructors); carries the status the host gets.
class AUStatusException {
public:
    explicit AUStatusException(OSStatus status) : mStatus(status) {}
    OSStatus Status() const { return mStatus; }

private:
    OSStatus mStatus;
};

[[noreturn]] inline void AUThrowStatus(OSStatus status) {
    throw AUStatusException(status);
}

// Runs a call and turns what it raises into a status: the carried status, -108 when memory ran
// out, an integer or short integer as its value, anything else -1.
template <typename Call> OSStatus AUConvertStatus(Call&& call) noexcept {
    try {
        return call();
    } catch (const AUStatusException& error) {
        return error.Status();
    } catch (const std::bad_alloc&) {
        return kAudio_MemFullError;
    } catch (OSStatus status) {
        return status;
    } catch (SInt16 status) {
        return status;
    } catch (...) {
        return -1;
    }
}
