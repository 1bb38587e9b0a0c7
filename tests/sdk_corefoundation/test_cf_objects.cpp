/*
 * Exercises the basic object layer, one behaviour per test: strings made from and copied out to C
 * text in several encodings, shared literal constants, thread-safe retain counting, number
 * conversion and equality across stored types, and dictionaries, arrays and data buffers that
 * retain what they hold. Each test wraps the objects it owns in CFHolder so they are released at
 * scope end. Retain counts are read directly to show which side holds a reference.
 */
#include "common/TemporaryFolder.h"
#include "corefoundation/CFTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

TEST(CFString, CreatesAndCopiesOutUtf8) {
    CFHolder<CFStringRef> s(makeString("Gr\xC3\xBC\xC3\x9F"
                                       "e \xF0\x9F\x8E\xB5")); // "Grüße 🎵"
    ASSERT_TRUE(s);
    EXPECT_EQ(CFGetTypeID(s.get()), CFStringGetTypeID());
    // UTF-16 units: 6 for "Grüße ", 2 for the surrogate pair.
    EXPECT_EQ(CFStringGetLength(s.get()), 8);

    // In UTF-8 the text takes 12 bytes: G, r, two 2-byte letters, e, a space and one 4-byte
    // character. A 13-byte buffer therefore fits it exactly.
    char exact[13]; // twelve bytes and the terminator
    EXPECT_TRUE(CFStringGetCString(s.get(), exact, sizeof exact, kCFStringEncodingUTF8));
    EXPECT_STREQ(exact, "Gr\xC3\xBC\xC3\x9F"
                        "e \xF0\x9F\x8E\xB5");

    // This buffer is one byte short of the 13 needed, so the call fails. The test expects an empty
    // string afterwards rather than a truncated prefix, and the prefilled x's would reveal a
    // partial write.
    char small[12] = "xxxxxxxxxxx";
    EXPECT_FALSE(CFStringGetCString(s.get(), small, sizeof small, kCFStringEncodingUTF8));
    EXPECT_STREQ(small, "");
    char ascii[32];
    // ASCII cannot hold the non-ASCII characters, so conversion fails even with room to spare. A
    // zero-size buffer fails before anything is written.
    EXPECT_FALSE(CFStringGetCString(s.get(), ascii, sizeof ascii, kCFStringEncodingASCII));
    EXPECT_FALSE(CFStringGetCString(s.get(), ascii, 0, kCFStringEncodingUTF8));
}

TEST(CFString, RefusesInvalidText) {
    // Each entry is a byte sequence the test expects to be refused as UTF-8. makeString must
    // return null rather than a partial string.
    const char* invalid[] = {"\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF"};
    for (const char* text : invalid)
        EXPECT_EQ(makeString(text), nullptr) << text;
    // The same bytes are refused under ASCII because of the byte above 0x7F. A null C string gives
    // null instead of crashing, and plain ASCII text is accepted under MacRoman.
    EXPECT_EQ(CFStringCreateWithCString(nullptr, "caf\xC3\xA9", kCFStringEncodingASCII), nullptr);
    EXPECT_EQ(CFStringCreateWithCString(nullptr, nullptr, kCFStringEncodingUTF8), nullptr);
    CFHolder<CFStringRef> roman(CFStringCreateWithCString(nullptr, "plain", kCFStringEncodingMacRoman));
    EXPECT_TRUE(roman);
}

TEST(CFString, MaximumSizeCoversEveryText) {
    // The bound is counted per UTF-16 unit: 4 units times 3 bytes gives 12 for UTF-8, and 4 times
    // 1 gives 4 for ASCII. A length whose product would overflow CFIndex yields kCFNotFound
    // instead of a wrapped size.
    EXPECT_EQ(CFStringGetMaximumSizeForEncoding(4, kCFStringEncodingUTF8), 12);
    EXPECT_EQ(CFStringGetMaximumSizeForEncoding(4, kCFStringEncodingASCII), 4);
    EXPECT_EQ(CFStringGetMaximumSizeForEncoding(std::numeric_limits<CFIndex>::max(), kCFStringEncodingUTF8),
              kCFNotFound);
}

TEST(CFString, LiteralsAreSharedConstants) {
    // CFSTR with equal text yields the same pointer, so literals can be compared by address.
    CFStringRef a = CFSTR("VelmoranMC");
    EXPECT_EQ(a, CFSTR("VelmoranMC"));
    // The retain and release pair cancels out. The extra release would drop an ordinary object, so
    // the unchanged count shows that constants ignore retain counting.
    CFIndex count = CFGetRetainCount(a);
    CFRetain(a);
    CFRelease(a);
    CFRelease(a); // no effect on a constant
    EXPECT_EQ(CFGetRetainCount(a), count);
    // A heap string with the same text compares equal to the literal and hashes equal to it, so
    // either can serve as a dictionary key.
    CFHolder<CFStringRef> made(makeString("VelmoranMC"));
    EXPECT_TRUE(CFEqual(a, made.get()));
    EXPECT_EQ(CFHash(a), CFHash(made.get()));
    EXPECT_EQ(toStdString(a), "VelmoranMC");
}

// Four threads each do 10000 retain/release pairs on one string. If any increment or decrement
// were lost to a race, the final count would differ from the holder's single reference.
TEST(CFObjects, RetainCountIsAtomicAcrossThreads) {
    CFHolder<CFStringRef> s(makeString("shared"));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                CFRetain(s.get());
                CFRelease(s.get());
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(CFGetRetainCount(s.get()), 1);
}

TEST(CFNumber, ConvertsBetweenTypes) {
    // A signed 32-bit value converts to double and to a 64-bit integer without loss, so each read
    // returns true.
    int32_t i32 = -7;
    CFHolder<CFNumberRef> fromInt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &i32));
    double d = 0;
    float f = 0;
    int64_t i64 = 0;
    EXPECT_TRUE(CFNumberGetValue(fromInt.get(), kCFNumberFloat64Type, &d));
    EXPECT_EQ(d, -7.0);
    EXPECT_TRUE(CFNumberGetValue(fromInt.get(), kCFNumberSInt64Type, &i64));
    EXPECT_EQ(i64, -7);
    EXPECT_FALSE(CFNumberIsFloatType(fromInt.get()));

    // Read as int, 2.75 is truncated to 2. The call returns false because the fraction was
    // dropped.
    float quarter = 2.75f;
    CFHolder<CFNumberRef> fromFloat(CFNumberCreate(nullptr, kCFNumberFloatType, &quarter));
    int i = 0;
    EXPECT_FALSE(CFNumberGetValue(fromFloat.get(), kCFNumberIntType, &i)); // lossy, still converted
    EXPECT_EQ(i, 2);
    EXPECT_TRUE(CFNumberGetValue(fromFloat.get(), kCFNumberFloat32Type, &f));
    EXPECT_EQ(f, 2.75f);

    // 2^40 = 1099511627776 does not fit in 32 bits, so that read returns false. The test expects a
    // long to hold it exactly.
    int64_t big = int64_t{1} << 40;
    CFHolder<CFNumberRef> large(CFNumberCreate(nullptr, kCFNumberSInt64Type, &big));
    EXPECT_FALSE(CFNumberGetValue(large.get(), kCFNumberSInt32Type, &i32));
    long asLong = 0;
    EXPECT_TRUE(CFNumberGetValue(large.get(), kCFNumberLongType, &asLong));
    EXPECT_EQ(asLong, big);
}

// Reads that cannot be represented still store a defined result. NaN becomes 0, +infinity
// saturates to INT32_MAX and -1e300 to INT32_MIN, while -2147483648.0 is exactly INT32_MIN. The
// return value is ignored here.
TEST(CFNumber, NonFiniteRealsGiveDefinedIntegers) {
    struct Case {
        double value;
        int32_t expected;
    } cases[] = {{std::nan(""), 0},
                 {std::numeric_limits<double>::infinity(), INT32_MAX},
                 {-1e300, INT32_MIN},
                 {-2147483648.0, INT32_MIN}};
    for (const auto& c : cases) {
        CFHolder<CFNumberRef> n(CFNumberCreate(nullptr, kCFNumberDoubleType, &c.value));
        // Starts at 1 so that the case expecting 0 shows the value was really written.
        int32_t out = 1;
        CFNumberGetValue(n.get(), kCFNumberSInt32Type, &out);
        EXPECT_EQ(out, c.expected) << c.value;
    }
    // 1e300 exceeds the float range, so narrowing it fails and stores infinity.
    double huge = 1e300;
    CFHolder<CFNumberRef> n(CFNumberCreate(nullptr, kCFNumberDoubleType, &huge));
    float out = 0;
    EXPECT_FALSE(CFNumberGetValue(n.get(), kCFNumberFloat32Type, &out));
    EXPECT_TRUE(std::isinf(out));
}

// Numbers compare by value, not by stored type: integer 1 equals real 1.0, their hashes match as
// hashing containers require, and 0.5 differs. An unknown type code such as 99 yields null.
TEST(CFNumber, EqualityAcrossTypes) {
    int32_t one = 1;
    double oneReal = 1.0, half = 0.5;
    CFHolder<CFNumberRef> a(CFNumberCreate(nullptr, kCFNumberSInt32Type, &one));
    CFHolder<CFNumberRef> b(CFNumberCreate(nullptr, kCFNumberFloat64Type, &oneReal));
    CFHolder<CFNumberRef> c(CFNumberCreate(nullptr, kCFNumberFloat64Type, &half));
    EXPECT_TRUE(CFEqual(a.get(), b.get()));
    EXPECT_EQ(CFHash(a.get()), CFHash(b.get()));
    EXPECT_FALSE(CFEqual(a.get(), c.get()));
    EXPECT_EQ(CFNumberCreate(nullptr, 99, &one), nullptr);
    EXPECT_TRUE(CFBooleanGetValue(kCFBooleanTrue));
    EXPECT_FALSE(CFBooleanGetValue(kCFBooleanFalse));
}

// With the type callbacks the dictionary retains keys and values. Inserting the value raises its
// count from the holder's 1 to 2.
TEST(CFDictionary, StringKeysCompareByContentAndValuesAreRetained) {
    CFHolder<CFMutableDictionaryRef> dict(CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    CFHolder<CFStringRef> key(makeString("name"));
    CFHolder<CFStringRef> value(makeString("Untitled"));
    CFDictionarySetValue(dict.get(), key.get(), value.get());
    EXPECT_EQ(CFGetRetainCount(value.get()), 2);

    // A separately made key with the same text finds the entry, and so does a literal, because
    // keys are hashed and compared by content.
    CFHolder<CFStringRef> sameKey(makeString("name"));
    EXPECT_EQ(CFDictionaryGetValue(dict.get(), sameKey.get()), value.get());
    EXPECT_TRUE(CFDictionaryContainsKey(dict.get(), CFSTR("name")));
    EXPECT_EQ(CFDictionaryGetValue(dict.get(), CFSTR("other")), nullptr);

    // Replacing with the same value must not free it on the way.
    CFDictionarySetValue(dict.get(), sameKey.get(), value.get());
    // Setting the same value again leaves the count at 2 and the entry count at 1, so the
    // dictionary still holds exactly one reference.
    EXPECT_EQ(CFGetRetainCount(value.get()), 2);
    EXPECT_EQ(CFDictionaryGetCount(dict.get()), 1);

    // One-element arrays are enough because the dictionary holds exactly one entry at this point.
    const void* keys[1] = {};
    const void* values[1] = {};
    CFDictionaryGetKeysAndValues(dict.get(), keys, values);
    EXPECT_TRUE(CFEqual(keys[0], key.get()));
    EXPECT_EQ(values[0], value.get());

    // Removing the entry through a literal key drops the dictionary's reference, so the value is
    // back to the holder's single count.
    CFDictionaryRemoveValue(dict.get(), CFSTR("name"));
    EXPECT_EQ(CFDictionaryGetCount(dict.get()), 0);
    EXPECT_EQ(CFGetRetainCount(value.get()), 1);
}

// Pairs are taken in order, so the third pair overwrites the first "a". Two entries remain, and
// "a" maps to false.
TEST(CFDictionary, ImmutableCreateKeepsLastOfRepeatedKeys) {
    const void* keys[] = {CFSTR("a"), CFSTR("b"), CFSTR("a")};
    const void* values[] = {kCFBooleanTrue, kCFBooleanFalse, kCFBooleanFalse};
    CFHolder<CFDictionaryRef> dict(CFDictionaryCreate(
        nullptr, keys, values, 3, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    EXPECT_EQ(CFDictionaryGetCount(dict.get()), 2);
    EXPECT_EQ(CFDictionaryGetValue(dict.get(), CFSTR("a")), kCFBooleanFalse);
    // Immutable: setting is ignored.
    CFDictionarySetValue(const_cast<CFMutableDictionaryRef>(dict.get()), CFSTR("c"), kCFBooleanTrue);
    EXPECT_FALSE(CFDictionaryContainsKey(dict.get(), CFSTR("c")));
}

// Appending retains the string, raising its count to 2. Indexes outside 0..count-1, negative ones
// included, return null instead of reading out of range.
TEST(CFArrayAndData, HoldValues) {
    CFHolder<CFMutableArrayRef> array(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    CFHolder<CFStringRef> s(makeString("x"));
    CFArrayAppendValue(array.get(), s.get());
    CFArrayAppendValue(array.get(), kCFBooleanTrue);
    EXPECT_EQ(CFArrayGetCount(array.get()), 2);
    EXPECT_EQ(CFArrayGetValueAtIndex(array.get(), 0), s.get());
    EXPECT_EQ(CFArrayGetValueAtIndex(array.get(), 2), nullptr);
    EXPECT_EQ(CFArrayGetValueAtIndex(array.get(), -1), nullptr);
    EXPECT_EQ(CFGetRetainCount(s.get()), 2);

    // A negative length, or a null pointer with a nonzero length, is refused with null.
    const UInt8 bytes[] = {0, 1, 2, 255};
    CFHolder<CFDataRef> data(CFDataCreate(nullptr, bytes, 4));
    ASSERT_EQ(CFDataGetLength(data.get()), 4);
    EXPECT_EQ(CFDataGetBytePtr(data.get())[3], 255);
    EXPECT_EQ(CFDataCreate(nullptr, bytes, -1), nullptr);
    EXPECT_EQ(CFDataCreate(nullptr, nullptr, 3), nullptr);
    // Two appends of two bytes build the same four bytes, and CFEqual compares mutable and
    // immutable data by content.
    CFHolder<CFMutableDataRef> grown(CFDataCreateMutable(nullptr, 0));
    CFDataAppendBytes(grown.get(), bytes, 2);
    CFDataAppendBytes(grown.get(), bytes + 2, 2);
    EXPECT_TRUE(CFEqual(grown.get(), data.get()));
}
