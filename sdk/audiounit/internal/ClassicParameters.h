#pragma once

// The classic parameter block: params[0] is the instance, argument i sits at the start of slot
// i + 1. Both the system (writing) and the plug-in side (reading) use these helpers.

#include <cstring>
#include <type_traits>

#include "sdk/audiounit/Components.h"

template <typename T> T ClassicParameter(const ComponentParameters* block, int argument) {
    static_assert(sizeof(T) <= sizeof(long) && std::is_trivially_copyable_v<T>, "one slot per argument");
    T value;
    std::memcpy(&value, &block->params[argument + 1], sizeof(T));
    return value;
}

template <int N> struct ClassicParameterBlock {
    UInt8 flags = 0;
    UInt8 paramSize = N * sizeof(long);
    SInt16 what = 0;
    UInt32 padding = 0;
    long params[N + 1] = {};

    ComponentParameters* get() { return reinterpret_cast<ComponentParameters*>(this); }
};
