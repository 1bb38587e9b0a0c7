/*
 * Tests the MIDI controller mapping export and import of the test effect. The fixture queries the
 * export length, copies the text, reads back all 128 map entries, and builds mapping texts from an
 * identifier and Map entries. The cases cover the exact export layout, buffer limits when the map
 * grows between the length query and the copy, and a round trip with an escaped identifier. They
 * also cover which entries an import drops, which texts are refused with the map unchanged, odd
 * but readable texts, and the length cap.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "MidiTestEffect.h"

namespace {

class MidiMapping : public ::testing::Test {
protected:
    void SetUp() override { effect.attachHost(nullptr); }

    // A negative length means there is nothing to export, so the text "(empty)" is returned
    // instead of a copy.
    std::string save() {
        const int32_t length = effect.saveMidiMapping(nullptr, 0);
        if (length < 0) return "(empty)";
        // The string is pre-filled with '#', so any byte the copy fails to write shows up in the
        // compared text.
        std::string text(static_cast<size_t>(length), '#');
        EXPECT_EQ(effect.saveMidiMapping(text.data(), length), length);
        return text;
    }

    std::vector<int32_t> map() {
        std::vector<int32_t> out;
        for (int32_t c = 0; c < 128; ++c)
            out.push_back(effect.getMappedParameter(c));
        return out;
    }

    // Builds a complete mapping text in the export's own layout, with the given Map entries placed
    // between the list tags.
    static std::string mapping(const std::string& identifier, const std::string& maps) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TQMidiControllerMapping>\n\t<Identifier>" +
               identifier + "</Identifier>\n\t<MappingList>\n" + maps +
               "\t</MappingList>\n</TQMidiControllerMapping>";
    }

    // controller and id are inserted unescaped, so tests can place any raw text inside the two
    // elements.
    static std::string entry(const std::string& controller, const std::string& id) {
        return "\t\t<Map>\n\t\t\t<ControllerIndex>" + controller + "</ControllerIndex>\n\t\t\t<ParameterID>" +
               id + "</ParameterID>\n\t\t</Map>\n";
    }

    MidiTestEffect effect;
};

} // namespace

// Parameter 0 appears as its identifier kMix. The returned length covers exactly this text and no
// terminator.
TEST_F(MidiMapping, ExportWritesOneMapPerAssignedController) {
    effect.setMapEntry(7, 0);
    EXPECT_EQ(save(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<TQMidiControllerMapping>\n"
                      "\t<Identifier>Mapping Test</Identifier>\n"
                      "\t<MappingList>\n"
                      "\t\t<Map>\n"
                      "\t\t\t<ControllerIndex>7</ControllerIndex>\n"
                      "\t\t\t<ParameterID>kMix</ParameterID>\n"
                      "\t\t</Map>\n"
                      "\t</MappingList>\n"
                      "</TQMidiControllerMapping>");
}

TEST_F(MidiMapping, ExportNeverWritesPastTheBuffer) {
    char untouched[16];
    std::memset(untouched, '#', sizeof untouched);
    // An empty map exports as -1 and leaves every byte of the buffer as '#'.
    EXPECT_EQ(effect.saveMidiMapping(untouched, sizeof untouched), -1) << "an empty map";
    EXPECT_EQ(std::string(untouched, sizeof untouched), std::string(16, '#'));

    effect.setMapEntry(7, 0);
    const int32_t length = effect.saveMidiMapping(nullptr, 0);
    // The map grows between the length query and the copy.
    effect.setMapEntry(8, 1);
    // Eight spare bytes past length reveal any write beyond the length the export was given.
    std::vector<char> buffer(static_cast<size_t>(length) + 8, '#');
    // The grown text no longer fits in length bytes. The export returns 0 and writes only a
    // terminator at the start, leaving every other byte untouched.
    EXPECT_EQ(effect.saveMidiMapping(buffer.data(), length), 0);
    EXPECT_EQ(buffer[0], 0);
    for (size_t i = 1; i < buffer.size(); ++i)
        ASSERT_EQ(buffer[i], '#') << i;

    // Room for the terminator: the text is terminated; exactly its length: it is not.
    const int32_t grown = effect.saveMidiMapping(nullptr, 0);
    buffer.assign(static_cast<size_t>(grown) + 2, '#');
    // grown + 1 bytes hold the whole text and its terminator, and the byte after them keeps its
    // '#'.
    EXPECT_EQ(effect.saveMidiMapping(buffer.data(), grown + 1), grown);
    EXPECT_EQ(std::strlen(buffer.data()), static_cast<size_t>(grown));
    EXPECT_EQ(buffer[static_cast<size_t>(grown) + 1], '#');
    buffer.assign(static_cast<size_t>(grown) + 1, '#');
    // With exactly grown bytes the full text is copied and its length returned, but no terminator
    // is written.
    EXPECT_EQ(effect.saveMidiMapping(buffer.data(), grown), grown);
    EXPECT_EQ(buffer[static_cast<size_t>(grown)], '#');
}

TEST_F(MidiMapping, ExportAndImportRoundTrip) {
    // The product name becomes the Identifier, so its &, ' , < and > have to be escaped on export.
    effect.productName = "Tom & Jerry's <Tools>";
    effect.setMapEntry(0, 3);
    effect.setMapEntry(64, 1);
    effect.setMapEntry(127, 0);
    const std::vector<int32_t> before = map();
    const std::string text = save();
    EXPECT_NE(text.find("<Identifier>Tom &amp; Jerry&apos;s &lt;Tools&gt;</Identifier>"), std::string::npos);
    // The map is reset before the load, so the equality check below can only pass through the
    // loaded text.
    effect.resetControllerMap(-1);
    ASSERT_TRUE(effect.loadMidiMapping(text.c_str()));
    EXPECT_EQ(map(), before);
}

TEST_F(MidiMapping, ImportReplacesTheMapAndSkipsWhatItCannotUse) {
    effect.setMapEntry(50, 2); // not in the text: gone afterwards
    // This identifier is accepted although text follows the product name, while "Mapping Tes" in
    // the refused cases is not.
    const std::string text = mapping("Mapping Test (exported by version 2)",
                                     entry("200", "Gain") +      // controller out of range
                                         entry("3", "Gain") +    //
                                         entry("4", "kMi") +     // too short to be an identifier
                                         entry("5", "Nope") +    // unknown identifier
                                         entry("6", "ToneXYZ") + // the first four characters count
                                         entry("-1", "Mode") +   //
                                         entry("99999999999999999999", "Mode") + //
                                         entry("", "Mode") +                     // empty reads as 0
                                         entry("3", "kMix"));                    // a later Map wins
    ASSERT_TRUE(effect.loadMidiMapping(text.c_str()));
    std::vector<int32_t> expected(128, -1);
    // Trace: the empty index reads as 0 and gets Mode, index 2. ToneXYZ gives controller 6 Tone,
    // index 3. Controller 3 first gets Gain, then kMix, ending at 0. Controller 50 was absent from
    // the text, so it is -1.
    expected[0] = 2;
    expected[3] = 0;
    expected[6] = 3;
    EXPECT_EQ(map(), expected);
}

TEST_F(MidiMapping, RefusedTextsLeaveTheMapUntouched) {
    effect.setMapEntry(10, 1);
    const std::vector<int32_t> before = map();
    const std::string maps = entry("1", "Gain");
    // Each text breaks one rule: a foreign or shortened identifier, no identifier, no list, the
    // list before the identifier, a space before Identifier, no closing tags, another root, an
    // empty text, or a frame that only starts inside a comment.
    const std::string refused[] = {
        mapping("Another Product", maps),
        mapping("Mapping Tes", maps),
        "<TQMidiControllerMapping><MappingList>" + maps + "</MappingList></TQMidiControllerMapping>",
        "<TQMidiControllerMapping><Identifier>Mapping Test</Identifier></TQMidiControllerMapping>",
        "<TQMidiControllerMapping><MappingList></MappingList><Identifier>Mapping Test</Identifier>"
        "</TQMidiControllerMapping>",
        "<TQMidiControllerMapping> <Identifier>Mapping Test</Identifier><MappingList></MappingList>"
        "</TQMidiControllerMapping>",
        "<TQMidiControllerMapping><Identifier>Mapping Test</Identifier><MappingList>",
        "<Other><Identifier>Mapping Test</Identifier><MappingList></MappingList></Other>",
        "",
        "<!-- <TQMidiControllerMapping>",
    };
    for (const std::string& text : refused) {
        EXPECT_FALSE(effect.loadMidiMapping(text.c_str())) << text;
        EXPECT_EQ(map(), before) << text;
    }
    // A null text is refused like the others and also leaves the map as it was.
    EXPECT_FALSE(effect.loadMidiMapping(nullptr));
    EXPECT_EQ(map(), before);
}

TEST_F(MidiMapping, ImportSurvivesOddButReadableTexts) {
    struct Case {
        std::string text;
        int32_t controller; // where "Gain" ends up, or -1 for nowhere
    };
    // The first two cases differ only by the leading "-->". Without it, Gain lands on 12, so the
    // comment inside the index is dropped and the digits on either side of it join.
    const Case cases[] = {
        // Comments anywhere, and a stray comment end before the first start.
        {"--><TQMidiControllerMapping><!-- a --><Identifier>Mapping Test</Identifier><MappingList>"
         "<Map><ControllerIndex>1<!-- b -->2</ControllerIndex><ParameterID>Gain</ParameterID></Map>"
         "</MappingList></TQMidiControllerMapping>",
         -1},
        {"<TQMidiControllerMapping><!-- a --><Identifier>Mapping Test</Identifier><MappingList>"
         "<Map><ControllerIndex>1<!-- b -->2</ControllerIndex><ParameterID>Gain</ParameterID></Map>"
         "</MappingList></TQMidiControllerMapping>",
         12},
        // A Map without its index is skipped; reading goes on with the next.
        {mapping("Mapping Test", "<Map><ParameterID>Mode</ParameterID></Map>" + entry("9", "Gain")), 9},
        // An unterminated Map ends the list.
        {mapping("Mapping Test", entry("9", "Gain") + "<Map><ControllerIndex>4</ControllerIndex>"), 9},
        // An unterminated comment inside the list hides nothing that was complete before it.
        {mapping("Mapping Test", entry("9", "Gain") + "<!-- "), 9},
        // Character references are not decoded: the index has no digits and reads as 0.
        {mapping("Mapping Test", entry("&#49;", "Gain")), 0},
    };
    for (const Case& c : cases) {
        // Resetting before each case makes a refused load show as -1, not as the previous case's
        // result.
        effect.resetControllerMap(-1);
        // The load result is not checked; only the controller of parameter 1, Gain, is compared.
        effect.loadMidiMapping(c.text.c_str());
        EXPECT_EQ(effect.findControllerForParameter(1), c.controller) << c.text;
    }
}

// Comments are read in one pass, so a long text of them loads; a text past the cap is refused
// unread and leaves the map as it was.
TEST_F(MidiMapping, ALongTextOfCommentsLoadsAndOneBeyondTheCapIsRefused) {
    std::string comments;
    // Short complete comments fill about nine tenths of the cap, leaving room for the frame and
    // one entry.
    while (comments.size() < TQEffectBase::kMaxMidiMappingLength * 9 / 10)
        comments += "<!-- nothing here -->\n";
    const std::string below = mapping("Mapping Test", comments + entry("9", "Gain"));
    ASSERT_LT(below.size(), TQEffectBase::kMaxMidiMappingLength);
    ASSERT_TRUE(effect.loadMidiMapping(below.c_str()));
    EXPECT_EQ(effect.findControllerForParameter(1), 9);

    const std::vector<int32_t> before = map();
    // The padding adds kMaxMidiMappingLength - below.size() spaces plus 7 marker characters, and
    // index 12 is one digit longer than 9, so above.size() is the cap plus 8.
    const std::string padding =
        "<!--" + std::string(TQEffectBase::kMaxMidiMappingLength - below.size(), ' ') + "-->";
    const std::string above = mapping("Mapping Test", comments + padding + entry("12", "Gain"));
    ASSERT_GT(above.size(), TQEffectBase::kMaxMidiMappingLength);
    // The refusal leaves Gain on controller 9 from the first load.
    EXPECT_FALSE(effect.loadMidiMapping(above.c_str()));
    EXPECT_EQ(map(), before);
}
