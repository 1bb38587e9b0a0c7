/*
 * Tests reading and writing property lists in XML and binary form. It covers round trips of a
 * dictionary of numbers, data and an escaped string; parsing of every value kind; refusal to write
 * objects that are not property lists; and refusal of damaged, overly deep or exponentially shared
 * input. makeClassInfo builds the sample dictionary, while binaryPlist and arrayOf hand-assemble
 * binary files. parses reads bytes and checks that each refusal carries the corrupt-read error
 * code. The last test feeds thousands of randomly mutated encodings through parses so that crashes
 * surface.
 */
#include "common/TemporaryFolder.h"
#include "corefoundation/CFTestHelpers.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Returns a new number that the caller must release.
CFNumberRef makeInt(int32_t value) {
    return CFNumberCreate(nullptr, kCFNumberSInt32Type, &value);
}

// A dictionary shaped like the Audio Unit class-info record.
CFMutableDictionaryRef makeClassInfo() {
    // Holds six entries: four numbers including a negative one, a data chunk, and a name
    // containing <, >, & and " that writers must escape. The dictionary retains each key and
    // value, so the local references are released right after insertion; the caller owns the
    // result.
    CFMutableDictionaryRef dict = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                            &kCFTypeDictionaryValueCallBacks);
    const char* keys[] = {"version", "type", "subtype", "manufacturer"};
    const int32_t values[] = {0, 0x61756678, -5, 0x436F7276};
    for (int i = 0; i < 4; ++i) {
        CFNumberRef n = makeInt(values[i]);
        CFStringRef key = makeString(keys[i]);
        CFDictionarySetValue(dict, key, n);
        CFRelease(key);
        CFRelease(n);
    }
    // Arbitrary bytes, including values above 0x7F and zeros, so the data must survive as bytes
    // rather than as text.
    const UInt8 chunk[] = {'P', 'm', 't', 'r', 0, 0, 0, 1, 0x80, 0xFF, 0x00};
    CFDataRef data = CFDataCreate(nullptr, chunk, sizeof chunk);
    CFDictionarySetValue(dict, CFSTR("data"), data);
    CFRelease(data);
    CFDictionarySetValue(dict, CFSTR("name"), CFSTR("Bus <Glue> & \"Air\""));
    return dict;
}

// Wraps the string's bytes, embedded zeros included, in a new data object owned by the caller.
CFDataRef dataOf(const std::string& bytes) {
    return CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()),
                        static_cast<CFIndex>(bytes.size()));
}

// Starts at -1 so that a failed read is visible. It also checks that the value is a number before
// reading it.
int32_t intValue(CFTypeRef value) {
    int32_t out = -1;
    EXPECT_EQ(CFGetTypeID(value), CFNumberGetTypeID());
    CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &out);
    return out;
}

// Reads bytes and answers whether a property list came out; an error code comes with every refusal.
bool parses(const std::string& bytes) {
    CFHolder<CFDataRef> data(dataOf(bytes));
    CFErrorRef error = nullptr;
    // Passes no format out-parameter; only the result and the error matter here.
    CFHolder<CFTypeRef> plist(CFPropertyListCreateWithData(nullptr, data.get(), 0, nullptr, &error));
    if (!plist) {
        EXPECT_NE(error, nullptr);
        EXPECT_EQ(CFErrorGetCode(error), kCFPropertyListReadCorruptError);
    }
    // Releases the error whenever one was set, whether or not a list came out.
    if (error) CFRelease(error);
    return static_cast<bool>(plist);
}

// Binary list writer for hand-made hostile files: objects as raw bytes, 2-byte references.
std::string binaryPlist(const std::vector<std::string>& objects, uint64_t top = 0) {
    // Layout: the 8-byte header, each object's raw bytes, a table of 4-byte big-endian offsets,
    // then a 32-byte trailer. For {arrayOf({1}), one byte}, the objects start at 8 and 11 and the
    // table at 12, so the whole file is 12 + 8 + 32 = 52 bytes.
    std::string out = "bplist00";
    std::vector<uint32_t> offsets;
    for (const auto& object : objects) {
        offsets.push_back(static_cast<uint32_t>(out.size()));
        out += object;
    }
    uint64_t table = out.size();
    for (uint32_t offset : offsets)
        for (int shift = 24; shift >= 0; shift -= 8)
            out += static_cast<char>(offset >> shift);
    // Trailer bytes 6 and 7 give the offset and reference widths. Bytes 8, 16 and 24 start
    // big-endian 64-bit fields for the object count, the top object index and the offset-table
    // position; all other bytes stay zero.
    std::string trailer(32, '\0');
    trailer[6] = 4; // offset size
    trailer[7] = 2; // reference size
    auto put64 = [&](int at, uint64_t value) {
        for (int i = 0; i < 8; ++i)
            trailer[at + i] = static_cast<char>(value >> (56 - 8 * i));
    };
    put64(8, objects.size());
    put64(16, top);
    put64(24, table);
    return out + trailer;
}

// The count sits in the low four bits beside 0xA0, so only up to 15 references fit. Each reference
// is two big-endian bytes, matching the trailer's reference size.
std::string arrayOf(std::initializer_list<uint16_t> refs) {
    std::string object(1, static_cast<char>(0xA0 | refs.size()));
    for (uint16_t ref : refs) {
        object += static_cast<char>(ref >> 8);
        object += static_cast<char>(ref & 0xFF);
    }
    return object;
}

} // namespace

// Each format must write without error, be reported as the detected format on reading, and rebuild
// all six entries with equal values.
TEST(CFPropertyList, ClassInfoRoundTripsThroughXmlAndBinary) {
    CFHolder<CFMutableDictionaryRef> info(makeClassInfo());
    for (CFPropertyListFormat format : {kCFPropertyListXMLFormat_v1_0, kCFPropertyListBinaryFormat_v1_0}) {
        CFErrorRef error = nullptr;
        CFHolder<CFDataRef> bytes(CFPropertyListCreateData(nullptr, info.get(), format, 0, &error));
        ASSERT_TRUE(bytes) << format;
        EXPECT_EQ(error, nullptr);
        CFPropertyListFormat found = 0;
        CFHolder<CFTypeRef> back(
            CFPropertyListCreateWithData(nullptr, bytes.get(), kCFPropertyListImmutable, &found, &error));
        ASSERT_TRUE(back) << format;
        EXPECT_EQ(found, format);
        ASSERT_EQ(CFGetTypeID(back.get()), CFDictionaryGetTypeID());
        auto dict = static_cast<CFDictionaryRef>(back.get());
        EXPECT_EQ(CFDictionaryGetCount(dict), 6);
        EXPECT_EQ(intValue(CFDictionaryGetValue(dict, CFSTR("version"))), 0);
        EXPECT_EQ(intValue(CFDictionaryGetValue(dict, CFSTR("type"))), 0x61756678);
        EXPECT_EQ(intValue(CFDictionaryGetValue(dict, CFSTR("subtype"))), -5);
        EXPECT_EQ(intValue(CFDictionaryGetValue(dict, CFSTR("manufacturer"))), 0x436F7276);
        EXPECT_TRUE(CFEqual(CFDictionaryGetValue(dict, CFSTR("data")),
                            CFDictionaryGetValue(info.get(), CFSTR("data"))));
        EXPECT_EQ(toStdString(CFDictionaryGetValue(dict, CFSTR("name"))), "Bus <Glue> & \"Air\"");
    }
}

// Keys are written in sorted order, "data" before "manufacturer" and "subtype" before "version",
// whatever order the dictionary holds them in.
TEST(CFPropertyList, XmlIsAPlainPropertyListWithSortedKeys) {
    CFHolder<CFMutableDictionaryRef> info(makeClassInfo());
    CFHolder<CFDataRef> bytes(
        CFPropertyListCreateData(nullptr, info.get(), kCFPropertyListXMLFormat_v1_0, 0, nullptr));
    ASSERT_TRUE(bytes);
    std::string xml(reinterpret_cast<const char*>(CFDataGetBytePtr(bytes.get())),
                    CFDataGetLength(bytes.get()));
    EXPECT_NE(xml.find("<plist version=\"1.0\">"), std::string::npos);
    EXPECT_NE(xml.find("<key>subtype</key>"), std::string::npos);
    EXPECT_NE(xml.find("<integer>-5</integer>"), std::string::npos);
    EXPECT_LT(xml.find("<key>data</key>"), xml.find("<key>manufacturer</key>"));
    EXPECT_LT(xml.find("<key>subtype</key>"), xml.find("<key>version</key>"));
}

// The XML comment contains a closing tag that must be skipped. The character reference decodes to
// UTF-8 and &amp; to &, and the base64 data gives the four bytes checked below.
TEST(CFPropertyList, ReadsNestedValuesOfEveryKind) {
    const std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
  <!-- a comment with </dict> inside -->
  <key>list</key><array><true/><false/><real>0.25</real><string>caf&#233; &amp; tea</string><array/></array>
  <key>blob</key><data>AAEC/w==</data>
  <key>when</key><date>2001-01-02T00:00:00Z</date>
</dict></plist>)";
    CFHolder<CFDataRef> data(dataOf(xml));
    CFHolder<CFTypeRef> plist(CFPropertyListCreateWithData(nullptr, data.get(), 0, nullptr, nullptr));
    ASSERT_TRUE(plist);
    auto dict = static_cast<CFDictionaryRef>(plist.get());
    auto list = static_cast<CFArrayRef>(CFDictionaryGetValue(dict, CFSTR("list")));
    ASSERT_EQ(CFArrayGetCount(list), 5);
    EXPECT_EQ(CFArrayGetValueAtIndex(list, 0), kCFBooleanTrue);
    EXPECT_EQ(CFArrayGetValueAtIndex(list, 1), kCFBooleanFalse);
    double real = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(CFArrayGetValueAtIndex(list, 2)), kCFNumberDoubleType, &real);
    EXPECT_EQ(real, 0.25);
    EXPECT_EQ(toStdString(CFArrayGetValueAtIndex(list, 3)), "caf\xC3\xA9 & tea");
    auto blob = static_cast<CFDataRef>(CFDictionaryGetValue(dict, CFSTR("blob")));
    ASSERT_EQ(CFDataGetLength(blob), 4);
    EXPECT_EQ(CFDataGetBytePtr(blob)[3], 0xFF);
    auto when = static_cast<CFDateRef>(CFDictionaryGetValue(dict, CFSTR("when")));
    ASSERT_EQ(CFGetTypeID(when), CFDateGetTypeID());
    // Dates count seconds from the absolute-time reference date, so a date one day later reads as
    // 86400.
    EXPECT_EQ(CFDateGetAbsoluteTime(when), 86400.0);

    // Written and read again, the date and everything else come back equal.
    CFHolder<CFDataRef> again(
        CFPropertyListCreateData(nullptr, plist.get(), kCFPropertyListBinaryFormat_v1_0, 0, nullptr));
    CFHolder<CFTypeRef> back(CFPropertyListCreateWithData(nullptr, again.get(), 0, nullptr, nullptr));
    ASSERT_TRUE(back);
    EXPECT_TRUE(CFEqual(CFDictionaryGetValue(static_cast<CFDictionaryRef>(back.get()), CFSTR("when")), when));
}

// Dictionary keys in a property list must be strings, so a number key makes writing fail with the
// write-stream error code.
TEST(CFPropertyList, RefusesToWriteWhatIsNoPropertyList) {
    CFHolder<CFMutableDictionaryRef> dict(CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    CFHolder<CFNumberRef> numberKey(makeInt(1));
    CFDictionarySetValue(dict.get(), numberKey.get(), kCFBooleanTrue);
    CFErrorRef error = nullptr;
    EXPECT_EQ(CFPropertyListCreateData(nullptr, dict.get(), kCFPropertyListXMLFormat_v1_0, 0, &error),
              nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(CFErrorGetCode(error), kCFPropertyListWriteStreamError);
    CFRelease(error);

    // An array that holds itself would never end (no retaining callbacks, so it can still go).
    CFHolder<CFMutableArrayRef> loop(CFArrayCreateMutable(nullptr, 0, nullptr));
    CFArrayAppendValue(loop.get(), loop.get());
    // Validation refuses the cycle, and writing returns null instead of recursing forever.
    EXPECT_FALSE(CFPropertyListIsValid(loop.get(), kCFPropertyListXMLFormat_v1_0));
    EXPECT_EQ(CFPropertyListCreateData(nullptr, loop.get(), kCFPropertyListXMLFormat_v1_0, 0, nullptr),
              nullptr);
}

TEST(CFPropertyList, DamagedXmlGivesNullWithError) {
    // 100000 characters of trailing garbage check that a long input that is not a list is refused.
    const std::string deep(100000, 'x');
    // 301 arrays opened and never closed.
    std::string nested = "<plist><array>";
    for (int i = 0; i < 300; ++i)
        nested += "<array>";
    // The closing tags sit inside a comment and must not count, which leaves 300 opened arrays
    // unclosed.
    std::string hidden = "<plist><array><!-- ";
    for (int i = 0; i < 300; ++i)
        hidden += "</array>";
    hidden += " -->";
    for (int i = 0; i < 300; ++i)
        hidden += "<array>";
    // In order, the cases are: empty input, an unclosed dictionary, a mismatched closing tag,
    // invalid UTF-8, an unclosed string, long garbage, and the two unbalanced nests.
    const std::string cases[] = {
        "",
        "<plist version=\"1.0\"><dict><key>a</key>",
        "<plist version=\"1.0\"><dict><key>a</key><integer>1</integer></array></plist>",
        "<plist><string>\xC3</string></plist>", // invalid UTF-8
        "<plist><dict><key>k</key><string>x</dict></plist>",
        "not a property list at all " + deep,
        nested,
        hidden,
    };
    for (const auto& bytes : cases)
        EXPECT_FALSE(parses(bytes)) << bytes.substr(0, 80);
}

// A million nested arrays must be refused by a depth check rather than by exhausting the stack.
// Since 200 levels still parse, the limit lies between the two.
TEST(CFPropertyList, DeepNestingIsRefusedWithoutCrashing) {
    std::string xml = "<plist>";
    for (int i = 0; i < 1000000; ++i)
        xml += "<array>";
    for (int i = 0; i < 1000000; ++i)
        xml += "</array>";
    xml += "</plist>";
    EXPECT_FALSE(parses(xml));

    std::string ok = "<plist>";
    for (int i = 0; i < 200; ++i)
        ok += "<array>";
    for (int i = 0; i < 200; ++i)
        ok += "</array>";
    EXPECT_TRUE(parses(ok + "</plist>"));
}

TEST(CFPropertyList, DamagedBinaryGivesNullWithError) {
    // A chain of 400 arrays, each referencing the next, with the last one empty.
    std::vector<std::string> chain;
    for (uint16_t i = 0; i < 400; ++i)
        chain.push_back(i + 1 < 400 ? arrayOf({static_cast<uint16_t>(i + 1)}) : arrayOf({}));
    // Each array references the next one twice: 2^60 nodes once expanded.
    std::vector<std::string> doubling;
    for (uint16_t i = 0; i < 60; ++i)
        doubling.push_back(arrayOf({static_cast<uint16_t>(i + 1), static_cast<uint16_t>(i + 1)}));
    doubling.push_back(arrayOf({}));
    // Top object 0 is an array referencing object 1, a one-byte object. Asserting that this parses
    // means each corruption below differs from a valid file only where intended.
    std::string valid = binaryPlist({arrayOf({1}), std::string("\x09", 1)});
    ASSERT_TRUE(parses(valid));

    // Index size-9 is trailer byte 23, the low byte of the top-object index. Setting it makes the
    // top object 7 when only 2 objects exist.
    std::string badTop = valid;
    badTop[badTop.size() - 9] = 7; // top object beyond the object count
    // The last trailer byte is the low byte of the offset-table position. 0xF0 = 240 points past
    // the 52-byte file.
    std::string badTable = valid;
    badTable[badTable.size() - 1] = static_cast<char>(0xF0); // offset table beyond the end
    // Reference 9 names an object that does not exist.
    std::string badRef = binaryPlist({arrayOf({9}), std::string("\x09", 1)});
    std::string hugeCount = binaryPlist({std::string("\xAF\x13\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 10)});
    // Also refused: the header alone, the valid file missing its last byte, an array that lists
    // itself, the 400-deep chain, and the 61-object doubling graph.
    const std::string cases[] = {
        "bplist00",
        valid.substr(0, valid.size() - 1),
        badTop,
        badTable,
        badRef,
        hugeCount,
        binaryPlist({arrayOf({0})}), // holds itself
        binaryPlist(chain),
        binaryPlist(doubling),
    };
    for (const auto& bytes : cases)
        EXPECT_FALSE(parses(bytes));
}

// The class-info encodings are mutated by overwriting a byte, erasing 1 to 8 bytes, or truncating.
// Each round makes 1 to 4 edits, for 3000 rounds per format.
TEST(CFPropertyList, MutatedInputNeverCrashes) {
    CFHolder<CFMutableDictionaryRef> info(makeClassInfo());
    for (CFPropertyListFormat format : {kCFPropertyListXMLFormat_v1_0, kCFPropertyListBinaryFormat_v1_0}) {
        CFHolder<CFDataRef> bytes(CFPropertyListCreateData(nullptr, info.get(), format, 0, nullptr));
        std::string original(reinterpret_cast<const char*>(CFDataGetBytePtr(bytes.get())),
                             CFDataGetLength(bytes.get()));
        // A fixed-seed linear congruential generator wrapping modulo 2^32 makes every run mutate
        // the same way, so any crash reproduces.
        uint32_t seed = 12345;
        auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
        for (int round = 0; round < 3000; ++round) {
            std::string mutated = original;
            int edits = 1 + next() % 4;
            for (int e = 0; e < edits; ++e) {
                size_t at = next() % mutated.size();
                switch (next() % 3) {
                case 0:
                    mutated[at] = static_cast<char>(next());
                    break;
                case 1:
                    mutated.erase(at, 1 + next() % 8);
                    break;
                default:
                    mutated.resize(at + 1);
                    break;
                }
                // An emptied string is replaced so that the next modulo by its size never divides
                // by zero.
                if (mutated.empty()) mutated = "x";
            }
            // parses still checks that any refusal carries the corrupt-read error, so only the
            // outcome is left free.
            parses(mutated); // either outcome is fine; it must not crash
        }
    }
}
