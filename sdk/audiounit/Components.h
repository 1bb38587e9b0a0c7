#pragma once

// The classic component entry: one routine that receives every call of an instance as a
// selector and a parameter block. Parameters follow the instance in call order, one long slot
// each (params[0] is the instance, params[1] the first argument).

#include "sdk/audiounit/AudioComponent.h"

CF_EXTERN_C_BEGIN

typedef AudioComponentInstance ComponentInstance;

typedef struct ComponentParameters {
    UInt8 flags;
    UInt8 paramSize;
    SInt16 what;
    UInt32 padding;
    long params[1];
} ComponentParameters;

typedef ComponentResult (*ComponentRoutine)(ComponentParameters* cp, void* componentStorage);

enum {
    kComponentOpenSelect = -1,
    kComponentCloseSelect = -2,
    kComponentCanDoSelect = -3,
    kComponentVersionSelect = -4,
    kComponentRegisterSelect = -5,
    kComponentTargetSelect = -6,
    kComponentUnregisterSelect = -7,
};

enum {
    invalidComponentID = -3000,
    badComponentInstance = static_cast<SInt32>(0x80008001),
    badComponentSelector = static_cast<SInt32>(0x80008002),
};

// The storage that the system passes to the routine with every later call of the instance.
void SetComponentInstanceStorage(ComponentInstance aComponentInstance, void* theStorage);
void* GetComponentInstanceStorage(ComponentInstance aComponentInstance);

// Registers a classic entry of this process (a host that loaded a component binary itself).
AudioComponent AudioComponentRegisterClassicEntry(const AudioComponentDescription* inDesc, CFStringRef inName,
                                                  UInt32 inVersion, ComponentRoutine inEntry);

CF_EXTERN_C_END
