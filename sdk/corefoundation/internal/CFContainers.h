/*
 * Lays out the data, boolean, number, date, array and dictionary objects, each a CFObject header
 * followed by its payload and a mutability flag where it has one. The two functors adapt a
 * dictionary's key callbacks to std::unordered_map hashing and comparison, falling back to pointer
 * identity when a callback is absent.
 */
#pragma once

#include "sdk/corefoundation/CFArray.h"
#include "sdk/corefoundation/CFData.h"
#include "sdk/corefoundation/CFDate.h"
#include "sdk/corefoundation/CFDictionary.h"
#include "sdk/corefoundation/CFNumber.h"
#include "sdk/corefoundation/internal/CFObject.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

struct __CFData : CFObject {
    explicit __CFData(bool isMutable) : CFObject(kCFTypeIDData, false), mutableData(isMutable) {}
    std::vector<UInt8> bytes;
    bool mutableData;
};

struct __CFBoolean : CFObject {
    /* constexpr and the constant flag let boolean objects be static constants that retain and
       release ignore. */
    constexpr explicit __CFBoolean(bool v) : CFObject(kCFTypeIDBoolean, true), value(v) {}
    bool value;
};

struct __CFNumber : CFObject {
    __CFNumber() : CFObject(kCFTypeIDNumber, false) {}
    CFNumberType type = kCFNumberSInt64Type;
    bool isFloat = false;
    int64_t integer = 0;
    double real = 0.0;
};

struct __CFDate : CFObject {
    explicit __CFDate(CFAbsoluteTime t) : CFObject(kCFTypeIDDate, false), time(t) {}
    CFAbsoluteTime time;
};

struct __CFArray : CFObject {
    __CFArray(const CFArrayCallBacks* cb, bool isMutable)
        : CFObject(kCFTypeIDArray, false), callBacks(cb ? *cb : CFArrayCallBacks{}), mutableArray(isMutable) {
    }
    std::vector<const void*> values;
    CFArrayCallBacks callBacks;
    bool mutableArray;
};

struct CFDictionaryKeyHash {
    const CFDictionaryKeyCallBacks* callBacks;
    size_t operator()(const void* key) const {
        /* Without a hash callback keys hash by their pointer value. */
        return callBacks->hash ? callBacks->hash(key) : std::hash<const void*>{}(key);
    }
};
struct CFDictionaryKeyEqual {
    const CFDictionaryKeyCallBacks* callBacks;
    bool operator()(const void* a, const void* b) const {
        /* Identical pointers always match; other keys match only through the equal callback, so
           without one only identical keys are found. */
        return a == b || (callBacks->equal != nullptr && callBacks->equal(a, b));
    }
};

struct __CFDictionary : CFObject {
    __CFDictionary(const CFDictionaryKeyCallBacks* keys, const CFDictionaryValueCallBacks* values,
                   bool isMutable);
    CFDictionaryKeyCallBacks keyCallBacks;
    CFDictionaryValueCallBacks valueCallBacks;
    std::unordered_map<const void*, const void*, CFDictionaryKeyHash, CFDictionaryKeyEqual> entries;
    bool mutableDictionary;
};
