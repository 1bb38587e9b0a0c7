/*
 * Implements the CFBoolean constants and CFNumber. Creation reads the caller's value in the
 * declared type and keeps it either as an int64_t or as a double, with isFloat choosing which, and
 * keeps the requested type code. CFNumberGetValue converts back to any type and reports whether
 * the conversion lost information. cfNumberEqual and cfNumberHash compare across the two storages
 * by numeric value, so 1 and 1.0 are equal. Kind maps the many type codes onto seven storage
 * widths.
 */
#include "sdk/corefoundation/internal/CFContainers.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <new>

namespace {

enum class Kind { Invalid, Int8, Int16, Int32, Int64, Long, Float32, Float64 };

// Codes not listed, including 0, give Invalid, which makes both CFNumberCreate and
// CFNumberGetValue fail.
Kind kindOf(CFNumberType type) {
    switch (type) {
    case kCFNumberSInt8Type:
    case kCFNumberCharType:
        return Kind::Int8;
    case kCFNumberSInt16Type:
    case kCFNumberShortType:
        return Kind::Int16;
    case kCFNumberSInt32Type:
    case kCFNumberIntType:
        return Kind::Int32;
    case kCFNumberSInt64Type:
    case kCFNumberLongLongType:
        return Kind::Int64;
    case kCFNumberLongType:
    case kCFNumberCFIndexType:
    case kCFNumberNSIntegerType:
        return Kind::Long;
    case kCFNumberFloat32Type:
    case kCFNumberFloatType:
        return Kind::Float32;
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType:
    case kCFNumberCGFloatType:
        return Kind::Float64;
    default:
        return Kind::Invalid;
    }
}

// memcpy lets valuePtr have any alignment and avoids reading the bytes through a pointer of
// another type.
template <typename T> T readAs(const void* p) {
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

template <typename T> void writeAs(void* p, T value) {
    std::memcpy(p, &value, sizeof value);
}

// Integer target from an integer: wraps like a C conversion.
template <typename T> bool storeInteger(void* out, int64_t value) {
    writeAs<T>(out, static_cast<T>(value));
    // Reports whether the value fits; e.g. 300 stored into int8_t writes 44 and returns false.
    return value >= std::numeric_limits<T>::min() && value <= std::numeric_limits<T>::max();
}

// Integer target from a real: truncates toward zero and saturates; NaN gives 0.
template <typename T> bool storeIntegerFromReal(void* out, double value) {
    // For int8_t, lowest is -128 and limit is 128. Values in [-128, 128) are truncated, so 127.9
    // becomes 127 and is inexact, while 128.0 saturates to 127.
    constexpr double lowest = static_cast<double>(std::numeric_limits<T>::min());
    // 2^(bits-1): the first value above the range, exactly representable.
    constexpr double limit = -lowest;
    T result;
    bool exact = false;
    if (std::isnan(value)) {
        result = 0;
    } else if (value < lowest) {
        result = std::numeric_limits<T>::min();
    } else if (value >= limit) {
        result = std::numeric_limits<T>::max();
    } else {
        result = static_cast<T>(value);
        exact = static_cast<double>(result) == value;
    }
    writeAs<T>(out, result);
    // False for NaN, for saturated values and for values with a fractional part.
    return exact;
}

} // namespace

void cfNumberDestroy(CFObject* object) {
    delete static_cast<__CFNumber*>(object);
}

static double asReal(CFNumberRef n) {
    // Integers beyond 2^53 in magnitude may round on the way to double.
    return n->isFloat ? n->real : static_cast<double>(n->integer);
}

bool cfNumberEqual(CFTypeRef a, CFTypeRef b) {
    auto x = static_cast<CFNumberRef>(a);
    auto y = static_cast<CFNumberRef>(b);
    // Two integers compare exactly rather than through double, so 2^53 and 2^53+1 stay unequal.
    if (!x->isFloat && !y->isFloat) return x->integer == y->integer;
    double u = asReal(x), v = asReal(y);
    // Unlike ==, NaN equals NaN here, so a number always equals itself.
    return u == v || (std::isnan(u) && std::isnan(v));
}

CFHashCode cfNumberHash(CFTypeRef cf) {
    auto n = static_cast<CFNumberRef>(cf);
    if (!n->isFloat) return std::hash<int64_t>{}(n->integer);
    // Integral reals hash like the equal integer.
    double r = n->real;
    // Every NaN hashes alike, matching the equality above.
    if (std::isnan(r)) return 0;
    // The range check comes before the cast because converting a double outside int64_t is
    // undefined; e.g. 3.0 hashes as the integer 3.
    if (r >= -9223372036854775808.0 && r < 9223372036854775808.0 && std::trunc(r) == r)
        return std::hash<int64_t>{}(static_cast<int64_t>(r));
    return std::hash<double>{}(r);
}

// constinit makes both constants ready before any dynamic initialization, so static initializers
// in other files can use them.
static constinit __CFBoolean trueStorage(true);
static constinit __CFBoolean falseStorage(false);

extern "C" {

const CFBooleanRef kCFBooleanTrue = &trueStorage;
const CFBooleanRef kCFBooleanFalse = &falseStorage;

CFTypeID CFBooleanGetTypeID(void) {
    return kCFTypeIDBoolean;
}

Boolean CFBooleanGetValue(CFBooleanRef boolean) {
    // NULL reads as false.
    return boolean != nullptr && boolean->value;
}

CFTypeID CFNumberGetTypeID(void) {
    return kCFTypeIDNumber;
}

// The allocator is ignored. The type code is stored as given, so an alias such as kCFNumberIntType
// comes back unchanged from CFNumberGetType.
CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType theType, const void* valuePtr) {
    Kind kind = kindOf(theType);
    if (kind == Kind::Invalid || valuePtr == nullptr) return nullptr;
    auto* n = new (std::nothrow) __CFNumber;
    if (n == nullptr) return nullptr;
    n->type = theType;
    switch (kind) {
    case Kind::Int8:
        n->integer = readAs<int8_t>(valuePtr);
        break;
    case Kind::Int16:
        n->integer = readAs<int16_t>(valuePtr);
        break;
    case Kind::Int32:
        n->integer = readAs<int32_t>(valuePtr);
        break;
    case Kind::Int64:
        n->integer = readAs<int64_t>(valuePtr);
        break;
    case Kind::Long:
        n->integer = readAs<long>(valuePtr);
        break;
    case Kind::Float32:
        n->isFloat = true;
        // Widening float to double is exact.
        n->real = readAs<float>(valuePtr);
        break;
    case Kind::Float64:
        n->isFloat = true;
        n->real = readAs<double>(valuePtr);
        break;
    case Kind::Invalid:
        break;
    }
    return n;
}

CFNumberType CFNumberGetType(CFNumberRef number) {
    // NULL gives 0, which is not a valid type code.
    return number ? number->type : 0;
}

Boolean CFNumberIsFloatType(CFNumberRef number) {
    return number != nullptr && number->isFloat;
}

Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr) {
    Kind kind = kindOf(theType);
    if (number == nullptr || kind == Kind::Invalid || valuePtr == nullptr) return false;
    if (!number->isFloat) {
        int64_t v = number->integer;
        switch (kind) {
        case Kind::Int8:
            return storeInteger<int8_t>(valuePtr, v);
        case Kind::Int16:
            return storeInteger<int16_t>(valuePtr, v);
        case Kind::Int32:
            return storeInteger<int32_t>(valuePtr, v);
        case Kind::Int64:
            return storeInteger<int64_t>(valuePtr, v);
        case Kind::Long:
            return storeInteger<long>(valuePtr, v);
        case Kind::Float32: {
            auto f = static_cast<float>(v);
            writeAs<float>(valuePtr, f);
            // The float must lie in the int64_t range before converting back, since the conversion
            // would otherwise be undefined; e.g. 16777217 becomes 16777216.0f and gives false.
            return f >= -9223372036854775808.0f && f < 9223372036854775808.0f && static_cast<int64_t>(f) == v;
        }
        case Kind::Float64: {
            auto d = static_cast<double>(v);
            writeAs<double>(valuePtr, d);
            // E.g. 2^53+1 rounds to 2^53 and gives false, while INT64_MAX rounds to 2^63 and fails
            // the range check.
            return d >= -9223372036854775808.0 && d < 9223372036854775808.0 && static_cast<int64_t>(d) == v;
        }
        case Kind::Invalid:
            return false;
        }
        return false;
    }
    double r = number->real;
    switch (kind) {
    case Kind::Int8:
        return storeIntegerFromReal<int8_t>(valuePtr, r);
    case Kind::Int16:
        return storeIntegerFromReal<int16_t>(valuePtr, r);
    case Kind::Int32:
        return storeIntegerFromReal<int32_t>(valuePtr, r);
    case Kind::Int64:
        return storeIntegerFromReal<int64_t>(valuePtr, r);
    case Kind::Long:
        return storeIntegerFromReal<long>(valuePtr, r);
    case Kind::Float32: {
        // Beyond the float range the conversion itself is undefined; answer infinity.
        constexpr float inf = std::numeric_limits<float>::infinity();
        // Only finite values are tested, because infinities and NaN pass through the cast
        // unchanged; e.g. 1e39 becomes +infinity and the call returns false.
        float f = std::isfinite(r) && std::fabs(r) > static_cast<double>(std::numeric_limits<float>::max())
                      ? (r < 0 ? -inf : inf)
                      : static_cast<float>(r);
        writeAs<float>(valuePtr, f);
        // NaN never equals itself, so it is accepted as lossless explicitly.
        return static_cast<double>(f) == r || std::isnan(r);
    }
    case Kind::Float64:
        writeAs<double>(valuePtr, r);
        return true;
    case Kind::Invalid:
        return false;
    }
    return false;
}

} // extern "C"
