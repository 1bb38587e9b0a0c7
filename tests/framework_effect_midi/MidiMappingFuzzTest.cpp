/*
 * Fuzzes the MIDI mapping import of the test effect with random and truncated texts, and checks
 * after every load that each of the 128 controller entries is still -1 or a valid parameter index.
 * The first test puts a well-formed frame head before the random pieces in three rounds out of
 * four, so the random text reaches the list reading. The second test exports a three-entry map and
 * imports each prefix of it, and expects only the complete text to be accepted.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "MidiTestEffect.h"

// Mapping files are user files: any text must be answered without fault, and the map must only ever
// hold -1 or a parameter index. The sanitizer build turns out-of-bounds accesses into failures.

namespace {

// Vocabulary for the random texts: frame, identifier and list tags, the identifier the test effect
// reports, parameter identifiers, indices in and out of range, huge numbers, comment markers,
// whitespace, stray brackets and ampersands, raw high bytes and an XML declaration.
const char* const kPieces[] = {"<TQMidiControllerMapping>",
                               "</TQMidiControllerMapping>",
                               "<Identifier>",
                               "</Identifier>",
                               "Mapping Test",
                               "<MappingList>",
                               "</MappingList>",
                               "<Map>",
                               "</Map>",
                               "<ControllerIndex>",
                               "</ControllerIndex>",
                               "<ParameterID>",
                               "</ParameterID>",
                               "kMix",
                               "Gain",
                               "Mod",
                               "7",
                               "127",
                               "-3",
                               "4294967296",
                               "99999999999999999999999999",
                               "<!--",
                               "-->",
                               "\t",
                               "\n",
                               " ",
                               "<",
                               ">",
                               "&amp;",
                               "&",
                               "\x80\xff",
                               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"};

// ASSERT_TRUE returns only from this helper, so after a bad entry the calling test still goes on
// to its next round.
void expectSaneMap(MidiTestEffect& effect) {
    for (int32_t c = 0; c < 128; ++c) {
        const int32_t entry = effect.getMappedParameter(c);
        ASSERT_TRUE(entry == -1 || (entry >= 0 && entry < effect.getNumParameters())) << c << " " << entry;
    }
}

} // namespace

TEST(MidiMappingFuzz, RandomTextsNeverCorruptTheMap) {
    MidiTestEffect effect;
    effect.attachHost(nullptr);
    // A fixed seed makes every run produce the same 4000 texts, so a failing round can be
    // replayed.
    std::mt19937 random(7310);
    // uniform_int_distribution includes both bounds, so the range runs from 0 to size - 1.
    std::uniform_int_distribution<size_t> pick(0, std::size(kPieces) - 1);
    int32_t accepted = 0;
    for (int round = 0; round < 4000; ++round) {
        // Mostly well-framed texts with random insides, so the deeper reading gets exercised too.
        std::string text =
            round % 4 == 0 ? "" : "<TQMidiControllerMapping><Identifier>Mapping Test</Identifier>";
        // Piece counts cycle from 1 to 40, so round 0 is an empty prefix followed by a single
        // piece.
        const size_t pieces = 1 + static_cast<size_t>(round % 40);
        for (size_t i = 0; i < pieces; ++i)
            text += kPieces[pick(random)];
        accepted += effect.loadMidiMapping(text.c_str()) ? 1 : 0;
        expectSaneMap(effect);
    }
    // A parser that refused every text would pass every sanity check, so at least one load must
    // succeed.
    EXPECT_GT(accepted, 0) << "some random texts should get through the frame";
}

TEST(MidiMappingFuzz, EveryTruncationOfAnExportIsHandled) {
    MidiTestEffect effect;
    effect.attachHost(nullptr);
    effect.setMapEntry(1, 0);
    effect.setMapEntry(2, 1);
    effect.setMapEntry(100, 3);
    // A null buffer of length 0 asks only for the length. The next line copies into exactly that
    // many bytes and gets the same length back.
    const int32_t length = effect.saveMidiMapping(nullptr, 0);
    std::string full(static_cast<size_t>(length), 0);
    ASSERT_EQ(effect.saveMidiMapping(full.data(), length), length);
    // cut runs up to and including full.size(), so both the empty prefix and the whole export are
    // tried.
    for (size_t cut = 0; cut <= full.size(); ++cut) {
        // A fresh reader for each cut means a refused prefix is checked against an untouched map.
        MidiTestEffect reader;
        reader.attachHost(nullptr);
        const bool accepted = reader.loadMidiMapping(full.substr(0, cut).c_str());
        // Every shorter prefix lacks at least part of the closing frame tag and must be refused.
        EXPECT_EQ(accepted, cut == full.size()) << cut;
        expectSaneMap(reader);
    }
}
