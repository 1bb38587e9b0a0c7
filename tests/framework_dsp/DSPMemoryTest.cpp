/*
 * Checks the two word buffers: TQAlignedWordMemory gives zeroed, 8-byte-aligned storage, and
 * TQDSPMemory adds written and requested marks. Writes and reads mark their own record when asked.
 * Each record keeps a lowest and an end bound, which read as the word count and 0 when nothing is
 * marked, and nextWrittenRun hands out merged runs in ascending order, each only once. Ranges are
 * cut to the buffer, and clear zeroes the data and forgets both records.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "framework/dsp/TQDSPMemory.h"

namespace {

using MarkRun = std::pair<int32_t, int32_t>;

// Drains the written record, since nextWrittenRun consumes each run it returns.
std::vector<MarkRun> takeWrittenRuns(TQDSPMemory& memory) {
    std::vector<MarkRun> runs;
    int32_t first = -1, count = -1;
    while (memory.nextWrittenRun(&first, &count))
        runs.emplace_back(first, count);
    return runs;
}

TEST(AlignedWordMemory, DataIsEightByteAlignedAndZeroed) {
    // Odd sizes such as 1, 3 and 1001 still give aligned data, with the alignment counted as two
    // 4-byte words.
    for (const int32_t words : {1, 3, 8, 1001}) {
        TQAlignedWordMemory memory(words);
        ASSERT_NE(memory.getData(), nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(memory.getData()) % 8, 0u);
        EXPECT_EQ(memory.getWordCount(), words);
        EXPECT_EQ(memory.getWordSize(), 4);
        EXPECT_EQ(memory.getAlignmentWords(), 2);
        for (int32_t i = 0; i < words; ++i)
            EXPECT_EQ(memory.getData()[i], 0u);
    }
    // Zero words allocate nothing and give null data.
    TQAlignedWordMemory empty(0);
    EXPECT_EQ(empty.getData(), nullptr);
    EXPECT_EQ(empty.getWordCount(), 0);
}

TEST(DSPMemory, WritesAndReadsMarkTheirOwnRecords) {
    TQDSPMemory memory(16);
    EXPECT_EQ(memory.writtenRecord().lowest, 16);
    EXPECT_EQ(memory.writtenRecord().end, 0);

    const uint32_t values[3] = {7, 8, 9};
    memory.write(4, values, 3, true);
    // false stores the value without marking word 12.
    memory.write(12, values, 1, false);
    uint32_t out[2] = {};
    // Marks words 5 and 6 in the separate requested record.
    memory.read(5, out, 2, true);
    EXPECT_EQ(out[0], 8u);
    EXPECT_EQ(out[1], 9u);
    EXPECT_EQ(memory.getData()[12], 7u);

    EXPECT_EQ(takeWrittenRuns(memory), (std::vector<MarkRun>{{4, 3}}));
    int32_t first = 0, count = 0;
    ASSERT_TRUE(memory.nextRequestedRun(&first, &count));
    EXPECT_EQ(MarkRun(first, count), MarkRun(5, 2));
    EXPECT_FALSE(memory.nextRequestedRun(&first, &count));
}

TEST(DSPMemory, RunsComeOutInOrderAndAreTakenOnce) {
    TQDSPMemory memory(32);
    memory.markWritten(20, 3);
    memory.markWritten(2, 2);
    memory.markWritten(5, 1);
    memory.markWritten(6, 2); // joins the run at 5
    EXPECT_EQ(takeWrittenRuns(memory), (std::vector<MarkRun>{{2, 2}, {5, 3}, {20, 3}}));
    EXPECT_TRUE(takeWrittenRuns(memory).empty());
    // Once drained the record is empty again, with lowest back at the word count 32 and end at 0.
    EXPECT_EQ(memory.writtenRecord().lowest, 32);
    EXPECT_EQ(memory.writtenRecord().end, 0);
}

// Clearing marks must keep every other marked run findable.
struct ClearCase {
    const char* what;
    std::vector<MarkRun> marked;
    MarkRun cleared;
    std::vector<MarkRun> remaining;
};

class DSPMemoryClear : public ::testing::TestWithParam<ClearCase> {};

// Marks each listed run, clears one range and expects exactly the remaining runs.
TEST_P(DSPMemoryClear, KeepsTheOtherRuns) {
    const ClearCase& c = GetParam();
    TQDSPMemory memory(16);
    for (const MarkRun& run : c.marked)
        memory.markWritten(run.first, run.second);
    memory.clearWritten(c.cleared.first, c.cleared.second);
    EXPECT_EQ(takeWrittenRuns(memory), c.remaining) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DSPMemoryClear,
    ::testing::Values(ClearCase{"above the lowest mark", {{0, 2}, {10, 2}}, {10, 2}, {{0, 2}}},
                      ClearCase{"inside the lowest run", {{2, 6}}, {4, 2}, {{2, 2}, {6, 2}}},
                      ClearCase{"covering the lowest run", {{2, 2}, {9, 3}}, {0, 5}, {{9, 3}}},
                      ClearCase{"past the end of the record", {{3, 4}}, {0, 100}, {}},
                      ClearCase{
                          "before the start of the record", {{0, 3}, {8, 1}}, {-5, 7}, {{2, 1}, {8, 1}}},
                      ClearCase{"nothing marked", {}, {0, 16}, {}}));

TEST(DSPMemory, RangesAreCutToTheBuffer) {
    TQDSPMemory memory(8);
    // 6 + 100 is cut to end at 8, and -3..1 is cut to 0..1.
    memory.markWritten(6, 100);
    EXPECT_EQ(memory.writtenRecord().end, 8);
    memory.markWritten(-3, 5);
    EXPECT_EQ(memory.writtenRecord().lowest, 0);
    EXPECT_EQ(takeWrittenRuns(memory), (std::vector<MarkRun>{{0, 2}, {6, 2}}));

    const uint32_t values[4] = {1, 2, 3, 4};
    memory.write(6, values, 4, true); // only two words fit
    EXPECT_EQ(memory.getData()[6], 1u);
    EXPECT_EQ(memory.getData()[7], 2u);
    // Values keep their distance from the offset: values[2] goes to word 0 and values[3] to word
    // 1.
    memory.write(-2, values, 4, true); // only the last two land, at 0 and 1
    EXPECT_EQ(memory.getData()[0], 3u);
    EXPECT_EQ(memory.getData()[1], 4u);
    // A write that starts at the word count lands nowhere.
    memory.write(8, values, 1, true);
    memory.write(0x7ffffff0, values, 0x7fffffff, true); // no overflow in offset + count
    // The runs were drained above, so only the in-range parts of the writes at 6 and -2 left
    // marks.
    EXPECT_EQ(takeWrittenRuns(memory), (std::vector<MarkRun>{{0, 2}, {6, 2}}));
}

TEST(DSPMemory, ClearZeroesEverythingAndForgetsMarks) {
    TQDSPMemory memory(8);
    const uint32_t values[2] = {5, 6};
    memory.write(3, values, 2, true);
    memory.read(3, nullptr, 2, true);
    memory.markRequested(1, 1);
    memory.clear();
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(memory.getData()[i], 0u);
    EXPECT_TRUE(takeWrittenRuns(memory).empty());
    EXPECT_FALSE(memory.nextRequestedRun(nullptr, nullptr));
}

TEST(DSPMemory, ZeroRangeMarksWhenAsked) {
    TQDSPMemory memory(8);
    const uint32_t values[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    memory.write(0, values, 8, false);
    // Words 2 to 4 are zeroed and marked; word 6 is zeroed but not marked.
    memory.zeroRange(2, 3, true);
    memory.zeroRange(6, 1, false);
    const uint32_t expected[8] = {1, 1, 0, 0, 0, 1, 0, 1};
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(memory.getData()[i], expected[i]) << i;
    EXPECT_EQ(takeWrittenRuns(memory), (std::vector<MarkRun>{{2, 3}}));
}

} // namespace
