/*
 * Drives TQDSPFloatHost against a fake effect whose resource counts a test can change before each
 * attach. An attach notification asks the effect to describe its resources, allocates and clears
 * the fields and scratch memory, marks every word written and writes the environment into field 0.
 * A reset settles the ramps, copies pending weights and writes the ramp period into field 1. Each
 * notification goes to the effect's handler and then its upload, and process hands the field
 * pointers to the effect's callback; private data, marks and uploads deferred to the render thread
 * are checked too.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "framework/dsp/TQDSPFloatHost.h"
#include "framework/effect/TQEffectBase.h"

namespace {

// The kind has a type of its own: an index or a value in its place does not compile.
template <typename... Args>
concept SetFloatTakes = requires(TQDSPFloatInterface& dsp, Args... args) {
    dsp.setFloat(args...);
};
template <typename... Args>
concept SetIntTakes = requires(TQDSPFloatInterface& dsp, Args... args) {
    dsp.setInt(args...);
};
// setFloat takes the index first and the kind second, setInt takes the kind last, and a plain
// int32_t is not accepted where a kind is expected.
static_assert(SetFloatTakes<int32_t, TQDSPValueKind, float, float>);
static_assert(!SetFloatTakes<TQDSPValueKind, int32_t, float, float>);
static_assert(!SetFloatTakes<int32_t, int32_t, float, float>);
static_assert(SetIntTakes<int32_t, int32_t, TQDSPValueKind>);
static_assert(!SetIntTakes<int32_t, TQDSPValueKind, int32_t>);

// An effect that describes configurable DSP resources and records what the DSP host asks of it.
class FakeEffect : public TQEffectBase {
public:
    FakeEffect() : TQEffectBase(1, 1) {}

    void describeDSPResources(TQDSPResourceRecord& out) override {
        // presetSeen records whether the host set the record's entries 20 and 25 to 1 and left 19
        // at 0 before asking for the counts.
        presetSeen = out.getInt(20) == 1 && out.getInt(25) == 1 && out.getInt(19) == 0;
        // Each count comes from a public member, so a test can change it before the next attach;
        // the defaults give field 3 six words, field 4 five, field 11 none and fields 2 and 7 to
        // 10 four each.
        out.setInt(TQDSPResourceRecord::kRampedValues, ramped);
        out.setInt(TQDSPResourceRecord::kStaticValues, statics);
        out.setInt(TQDSPResourceRecord::kOutputValues, outputs);
        out.setInt(TQDSPResourceRecord::kSpareValues, spare);
        out.setInt(TQDSPResourceRecord::kScratchA, scratchA);
        out.setInt(TQDSPResourceRecord::kScratchB, scratchB);
        out.setFloat(TQDSPResourceRecord::kRampPeriod, rampSeconds);
    }
    // Handler calls are logged as 'h' and uploads as 'u' with their code and index, so tests can
    // check both order and arguments.
    void handleNotification(int32_t code, int32_t index) override { calls.push_back({'h', code, index}); }
    void uploadToDSP(TQDSPFloatInterface* dsp, int32_t code, int32_t index) override {
        calls.push_back({'u', code, index});
        uploadHost = dsp;
        if (onUpload) onUpload(dsp, code);
    }
    TQProcessCallback getProcessCallback() override { return withCallback ? &FakeEffect::callback : nullptr; }

    // Stores the context and frame count for the test and writes 42 into the first output sample
    // as a sign that it ran.
    static void callback(void** context, float**, float** outputs, int32_t frames) {
        lastContext = context;
        lastFrames = frames;
        outputs[0][0] = 42.0f;
    }

    struct Call {
        char what;
        int32_t code;
        int32_t index;
        bool operator==(const Call&) const = default;
    };

    int32_t ramped = 4, statics = 6, outputs = 5, spare = 0, scratchA = 0, scratchB = 100;
    float rampSeconds = 0.05f;
    bool presetSeen = false;
    bool withCallback = true;
    std::vector<Call> calls;
    TQDSPFloatInterface* uploadHost = nullptr;
    std::function<void(TQDSPFloatInterface*, int32_t)> onUpload;
    // Static because the callback is a plain function with no object to write to.
    static inline void** lastContext = nullptr;
    static inline int32_t lastFrames = 0;
};

// memcpy reads the word's bits as a float without casting a uint32_t pointer to a float pointer.
float floatAt(TQDSPFloatHost& dsp, int32_t field, int32_t word) {
    float value;
    std::memcpy(&value, static_cast<uint32_t*>(dsp.getFieldPointer(field)) + word, sizeof value);
    return value;
}

uint32_t wordAt(TQDSPFloatHost& dsp, int32_t field, int32_t word) {
    return static_cast<uint32_t*>(dsp.getFieldPointer(field))[word];
}

class DSPFloatHostTest : public ::testing::Test {
protected:
    // The attach test reads 2, 2, 0 and 44100 back from field 0, and the reset tests derive their
    // periods from the 512 and 44100 given here.
    void SetUp() override {
        effect.setChannelConfig(2, 2);
        effect.setSampleRateAndBlockSize(512, 44100.0f);
    }
    // Both helpers pass index -1, which the handler and the upload then receive.
    void attach() { dsp.notify(kTQNotifyAttach, -1, 0); }
    void reset() { dsp.notify(kTQNotifyReset, -1, 0); }

    FakeEffect effect;
    TQDSPFloatHost dsp{&effect};
};

TEST_F(DSPFloatHostTest, FieldSizesAndKinds) {
    attach();
    struct Expected {
        int32_t field;
        bool known;
        int32_t size;
        int32_t kind;
    };
    // Rows are field, known, size, kind. Sizes follow the fake's defaults: 6 statics in field 3, 5
    // outputs in field 4, 4 ramped values in fields 2 and 7 to 10, 0 spares in field 11; fields 5
    // and 6 are scratch and, like 12 and -1, report false.
    const Expected table[] = {{0, true, 8, 1},   {1, true, 4, 1},  {2, true, 4, 0},  {3, true, 6, 0},
                              {4, true, 5, 1},   {5, false, 0, 0}, {6, false, 0, 0}, {7, true, 4, 0},
                              {8, true, 4, 1},   {9, true, 4, 1},  {10, true, 4, 1}, {11, true, 0, 2},
                              {12, false, 0, 0}, {-1, false, 0, 0}};
    for (const Expected& e : table) {
        int32_t size = -7, kind = -7;
        EXPECT_EQ(dsp.getFieldSize(e.field, &size, &kind), e.known) << e.field;
        if (!e.known) continue;
        EXPECT_EQ(size, e.size) << e.field;
        EXPECT_EQ(kind, e.kind) << e.field;
    }
    EXPECT_EQ(dsp.getNumFields(), 12);
    int32_t fieldA, sizeA, fieldB, sizeB;
    // The sizes come from scratchA (0) and scratchB (100).
    dsp.getScratchSizes(&fieldA, &sizeA, &fieldB, &sizeB);
    EXPECT_EQ(fieldA, 5);
    EXPECT_EQ(sizeA, 0);
    EXPECT_EQ(fieldB, 6);
    EXPECT_EQ(sizeB, 100);
    EXPECT_TRUE(effect.presetSeen);
    // Kinds 0 to 3 map to fields 8, 3, 4 and 11; 4 and -1 map to no field.
    const int32_t kindFields[] = {8, 3, 4, 11, -1};
    for (int32_t kind = 0; kind < 5; ++kind)
        EXPECT_EQ(dsp.kindToField(static_cast<TQDSPValueKind>(kind)), kindFields[kind]);
    EXPECT_EQ(dsp.kindToField(static_cast<TQDSPValueKind>(-1)), -1);
}

TEST_F(DSPFloatHostTest, AttachAllocatesClearsMarksAndWritesTheEnvironment) {
    // Before the first attach there are no weights and the count is -1.
    EXPECT_EQ(dsp.getWeightCount(), -1);
    attach();
    EXPECT_TRUE(dsp.isAllocated());
    for (int32_t field = 0; field < 12; ++field) {
        TQDSPMemory* memory = dsp.getFieldMemory(field);
        // Field 5 is zero-word scratch and field 11 holds zero spares, so neither gets memory.
        if (field == 5 || field == 11) {
            EXPECT_EQ(dsp.getFieldPointer(field), nullptr) << field;
            continue;
        }
        if (field == 6) {
            ASSERT_NE(dsp.getScratchMemory(6), nullptr);
            EXPECT_EQ(dsp.getFieldPointer(6), dsp.getScratchMemory(6)->getData());
            EXPECT_EQ(dsp.getScratchMemory(6)->getWordCount(), 100);
            continue;
        }
        ASSERT_NE(memory, nullptr) << field;
        EXPECT_EQ(dsp.getFieldPointer(field), memory->getData()) << field;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(memory->getData()) % 8, 0u);
        // Attach marks each field written from word 0 to its end.
        EXPECT_EQ(memory->writtenRecord().lowest, 0) << field;
        EXPECT_EQ(memory->writtenRecord().end, memory->getWordCount()) << field;
    }
    // Environment words: 2 and 2 from setChannelConfig(2, 2), then 0, then the rate 44100 as an
    // integer.
    EXPECT_EQ(wordAt(dsp, 0, 0), 2u);
    EXPECT_EQ(wordAt(dsp, 0, 1), 2u);
    EXPECT_EQ(wordAt(dsp, 0, 2), 0u);
    EXPECT_EQ(wordAt(dsp, 0, 3), 44100u);
    // One weight per ramped value, and the fake's default is 4.
    EXPECT_EQ(dsp.getWeightCount(), 4);
}

TEST_F(DSPFloatHostTest, EveryCodeReachesTheEffectHandlerThenTheUpload) {
    attach();
    dsp.notify(kTQNotifyParameterChanged, 7, 0);
    dsp.notify(kTQNotifyBlockProcessed, -1, 0);
    // Codes here are attach 0, parameter changed 2 and block processed 14; for each one the
    // handler runs before the upload and both get the notify index.
    const std::vector<FakeEffect::Call> expected = {{'h', 0, -1}, {'u', 0, -1},  {'h', 2, 7},
                                                    {'u', 2, 7},  {'h', 14, -1}, {'u', 14, -1}};
    EXPECT_EQ(effect.calls, expected);
    EXPECT_EQ(effect.uploadHost, &dsp);
}

TEST_F(DSPFloatHostTest, ValuesLandInTheFieldOfTheirKind) {
    attach();
    // Ramped index 1 lands in word 1 of field 8, static index 2 in field 3 with the double stored
    // as a float, and output index 3 in field 4.
    dsp.setFloat(1, TQDSPValueKind::kRamped, 0.5f, 1.0f);
    dsp.setDouble(2, TQDSPValueKind::kStatic, 0.25);
    dsp.setInt(3, 77, TQDSPValueKind::kOutput);
    dsp.setFloat(0, TQDSPValueKind::kSpare, 9.0f, 1.0f);         // no spare field: ignored
    dsp.setFloat(0, static_cast<TQDSPValueKind>(4), 9.0f, 1.0f); // rejected kind
    dsp.setFloat(6, TQDSPValueKind::kStatic, 9.0f, 1.0f);        // beyond the field: ignored
    EXPECT_EQ(floatAt(dsp, 8, 1), 0.5f);
    EXPECT_EQ(floatAt(dsp, 3, 2), 0.25f);
    EXPECT_EQ(wordAt(dsp, 4, 3), 77u);
    EXPECT_EQ(dsp.getFloat(1, TQDSPValueKind::kRamped), 0.5f);
    EXPECT_EQ(dsp.getInt(3, TQDSPValueKind::kOutput), 77);
    // Reads with a kind that maps to no field, or to the empty spare field, return 0.
    EXPECT_EQ(dsp.getFloat(0, static_cast<TQDSPValueKind>(4)), 0.0f);
    EXPECT_EQ(dsp.getInt(0, static_cast<TQDSPValueKind>(-1)), 0);
    EXPECT_EQ(dsp.getFloat(0, TQDSPValueKind::kSpare), 0.0f);

    // The get marked the output word as requested.
    int32_t field = -1, first = -1, count = -1;
    // The requested run found is the output field, starting at word 3 with one word, which the
    // getInt above read.
    ASSERT_TRUE(dsp.findRequestedField(&field, &first, &count));
    EXPECT_EQ(field, 4);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(count, 1);
}

TEST_F(DSPFloatHostTest, ArraysWalkWithStrideAndOffset) {
    attach();
    const float values[3] = {1.0f, 2.0f, 3.0f};
    // The first and last arguments add up, 0 + 1 here and 1 + 0 in the read below, so both walk
    // words 1, 3 and 5.
    dsp.setFloatArray(0, values, 3, TQDSPValueKind::kStatic, 2, 1.0f, 1); // words 1, 3, 5
    EXPECT_EQ(floatAt(dsp, 3, 1), 1.0f);
    EXPECT_EQ(floatAt(dsp, 3, 3), 2.0f);
    EXPECT_EQ(floatAt(dsp, 3, 5), 3.0f);
    dsp.fillInt(0, 3, TQDSPValueKind::kOutput, 2, 0, 5); // words 0, 2, 4
    EXPECT_EQ(wordAt(dsp, 4, 0), 5u);
    // Word 1 stays 0 because the stride skips it.
    EXPECT_EQ(wordAt(dsp, 4, 1), 0u);
    EXPECT_EQ(wordAt(dsp, 4, 4), 5u);
    double out[3] = {};
    dsp.getDoubleArray(1, out, 3, TQDSPValueKind::kStatic, 2, 0);
    EXPECT_EQ(out[0], 1.0);
    EXPECT_EQ(out[2], 3.0);
    // Five words from 0 cover the whole output field.
    dsp.zeroRange(0, 5, TQDSPValueKind::kOutput);
    EXPECT_EQ(wordAt(dsp, 4, 0), 0u);
}

TEST_F(DSPFloatHostTest, WeightsReachTheCallbackOnlyAtTheNextReset) {
    attach();
    reset();
    // The target goes straight into field 8, while field 10 keeps its 0 until the reset and
    // getWeights holds the pending 0.5.
    dsp.setFloat(2, TQDSPValueKind::kRamped, 0.75f, 0.5f);
    EXPECT_EQ(floatAt(dsp, 8, 2), 0.75f);
    EXPECT_EQ(floatAt(dsp, 10, 2), 0.0f);
    EXPECT_EQ(dsp.getWeights()[2], 0.5f);
    reset();
    EXPECT_EQ(floatAt(dsp, 10, 2), 0.5f);
}

TEST_F(DSPFloatHostTest, ResetSettlesEveryRampAtItsTarget) {
    attach();
    dsp.setFloat(0, TQDSPValueKind::kRamped, 1.0f, 1.0f);
    dsp.setFloat(3, TQDSPValueKind::kRamped, -2.0f, 1.0f);
    // A ramp in the middle of its segment, as the callback leaves it.
    for (int32_t field : {2, 7, 9})
        for (int32_t i = 0; i < 4; ++i)
            static_cast<float*>(dsp.getFieldPointer(field))[i] = 0.125f;
    wordAt(dsp, 1, 0); // position
    // A nonzero position word lets the test see the reset return it to 0.
    static_cast<uint32_t*>(dsp.getFieldPointer(1))[0] = 17;
    reset();
    // After the reset fields 2 and 9 hold each target (1, 0, 0, -2) and field 7 holds 0.
    for (int32_t i = 0; i < 4; ++i) {
        const float target = floatAt(dsp, 8, i);
        EXPECT_EQ(floatAt(dsp, 2, i), target) << i;
        EXPECT_EQ(floatAt(dsp, 9, i), target) << i;
        EXPECT_EQ(floatAt(dsp, 7, i), 0.0f) << i;
    }
    EXPECT_EQ(wordAt(dsp, 1, 0), 0u);
    // Field 1 holds position 0, period 2560, its reciprocal and the ramped count 4. Worked: 0.05 s
    // at 44100 Hz is 2205 samples, and 2560 is five 512-sample blocks, the first multiple of 512
    // at or above 2205.
    EXPECT_EQ(wordAt(dsp, 1, 1), 2560u);
    EXPECT_EQ(floatAt(dsp, 1, 2), 1.0f / 2560.0f);
    EXPECT_EQ(wordAt(dsp, 1, 3), 4u);
    EXPECT_EQ(dsp.getRampFactor(), 1.0f / 2560.0f);
}

TEST_F(DSPFloatHostTest, ResetWithoutRampTimeHasNoFactor) {
    effect.rampSeconds = 0.0f;
    attach();
    reset();
    // With no ramp time the period is the 512 block size given at set-up and the factor is 0.
    EXPECT_EQ(wordAt(dsp, 1, 1), 512u);
    EXPECT_EQ(floatAt(dsp, 1, 2), 0.0f);
}

TEST_F(DSPFloatHostTest, ResetBeforeAttachTouchesNothing) {
    reset();
    EXPECT_EQ(dsp.getFieldPointer(1), nullptr);
    EXPECT_FALSE(dsp.isAllocated());
}

TEST_F(DSPFloatHostTest, SecondAttachReusesLargeEnoughFieldsAndClearsThem) {
    attach();
    // Nonzero static, target and weight values let the test see that the second attach clears
    // them.
    dsp.setFloat(1, TQDSPValueKind::kStatic, 3.0f, 1.0f);
    dsp.setFloat(1, TQDSPValueKind::kRamped, 3.0f, 0.25f);
    void* before[12];
    for (int32_t i = 0; i < 12; ++i)
        before[i] = dsp.getFieldPointer(i);

    // Fewer values and a smaller scratch need: every object stays, everything is cleared.
    effect.statics = 3;
    effect.scratchB = 50;
    attach();
    for (int32_t i = 0; i < 12; ++i)
        EXPECT_EQ(dsp.getFieldPointer(i), before[i]) << i;
    // The static value, the ramp target and the pending weight are all back to 0.
    EXPECT_EQ(floatAt(dsp, 3, 1), 0.0f);
    EXPECT_EQ(floatAt(dsp, 8, 1), 0.0f);
    EXPECT_EQ(dsp.getWeights()[1], 0.0f);

    // More scratch: only the scratch memory is replaced.
    effect.scratchB = 5000;
    attach();
    // Scratch B grows from 100 to 5000 words and field 6 points at the new data, while field 3
    // keeps its old pointer.
    EXPECT_EQ(dsp.getScratchMemory(6)->getWordCount(), 5000);
    EXPECT_EQ(dsp.getFieldPointer(6), dsp.getScratchMemory(6)->getData());
    EXPECT_EQ(dsp.getFieldPointer(3), before[3]);

    // More ramped values: the ramp fields and the weights grow.
    effect.ramped = 40;
    attach();
    EXPECT_EQ(dsp.getFieldMemory(8)->getWordCount(), 40);
    EXPECT_EQ(dsp.getWeightCount(), 40);
    // Index 39 exists only after the growth, and its weight reaches field 10 after a reset.
    dsp.setFloat(39, TQDSPValueKind::kRamped, 1.0f, 0.5f);
    reset();
    EXPECT_EQ(floatAt(dsp, 10, 39), 0.5f);
}

TEST_F(DSPFloatHostTest, ASizeTheEffectCannotExpressLeavesTheHostSilent) {
    // With a scratch size of -1 attach allocates nothing; process then fills the first output with
    // zeros and never calls the callback.
    effect.scratchB = -1;
    attach();
    EXPECT_FALSE(dsp.isAllocated());
    float out[4] = {1, 1, 1, 1};
    float* outputs[2] = {out, nullptr};
    FakeEffect::lastContext = nullptr;
    dsp.process(nullptr, outputs, 4);
    EXPECT_EQ(FakeEffect::lastContext, nullptr);
    for (float v : out)
        EXPECT_EQ(v, 0.0f);
}

TEST_F(DSPFloatHostTest, ProcessHandsTheContextToTheCallback) {
    float out[4] = {1, 1, 1, 1};
    float* outputs[2] = {out, nullptr};
    dsp.process(nullptr, outputs, 4); // not attached yet: silence, no callback
    EXPECT_EQ(out[0], 0.0f);

    attach();
    dsp.process(nullptr, outputs, 4);
    ASSERT_NE(FakeEffect::lastContext, nullptr);
    EXPECT_EQ(FakeEffect::lastFrames, 4);
    // The context is the field pointers in field order, so entries 5 and 11 are null like those
    // fields.
    for (int32_t i = 0; i < 12; ++i)
        EXPECT_EQ(FakeEffect::lastContext[i], dsp.getFieldPointer(i)) << i;
    EXPECT_EQ(out[0], 42.0f);
}

// Counts its destructions so tests can tell which registered objects the host deleted.
struct CountedData : TQDSPPrivateData {
    explicit CountedData(int* counter) : deaths(counter) {}
    ~CountedData() override { ++*deaths; }
    int* deaths;
};

TEST_F(DSPFloatHostTest, PrivateDataLivesUntilDetach) {
    int deaths = 0;
    auto* first = new CountedData(&deaths);
    // On success the host takes the object and deletes it on detach or when it is destroyed.
    EXPECT_TRUE(dsp.registerPrivateData(1, first));
    CountedData second(&deaths);
    EXPECT_FALSE(dsp.registerPrivateData(1, &second)); // key taken: the caller keeps it
    EXPECT_FALSE(dsp.registerPrivateData(2, nullptr));
    EXPECT_TRUE(dsp.registerPrivateData(3, new CountedData(&deaths)));
    EXPECT_EQ(dsp.findPrivateData(1), first);
    EXPECT_EQ(dsp.findPrivateData(2), nullptr);

    attach();
    dsp.notify(kTQNotifyDetach, -1, 0);
    // The two deaths are first and the key-3 object; second lives on the stack and is destroyed
    // only when the test ends.
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(dsp.findPrivateData(1), nullptr);
    EXPECT_EQ(dsp.findPrivateData(3), nullptr);
    // Fields stay allocated after a detach.
    EXPECT_NE(dsp.getFieldPointer(3), nullptr);
}

TEST_F(DSPFloatHostTest, DestroyingTheHostDestroysPrivateData) {
    int deaths = 0;
    {
        TQDSPFloatHost host(&effect);
        // The host's destructor deletes it even though no detach was sent.
        host.registerPrivateData(5, new CountedData(&deaths));
    }
    EXPECT_EQ(deaths, 1);
}

TEST_F(DSPFloatHostTest, WrittenRunsAreFoundFieldByField) {
    attach();
    int32_t field, first, count;
    // After attach every word of every field is marked; field 0 comes first.
    ASSERT_TRUE(dsp.findWrittenField(&field, &first, &count));
    EXPECT_EQ(field, 0);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(count, 8);
    // Each find consumes its run, so this loop empties every record.
    while (dsp.findWrittenField(&field, &first, &count)) {
    }
    dsp.setFloat(4, TQDSPValueKind::kStatic, 1.0f, 1.0f);
    // Marks field 4 words 1 and 2, then clears word 1, so only word 2 remains; field 3 word 4,
    // written just above, is found first.
    dsp.markWritten(4, 1, 2);
    dsp.clearWritten(4, 1, 1);
    ASSERT_TRUE(dsp.findWrittenField(&field, &first, &count));
    EXPECT_EQ(field, 3);
    EXPECT_EQ(first, 4);
    ASSERT_TRUE(dsp.findWrittenField(&field, &first, &count));
    EXPECT_EQ(field, 4);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(dsp.findWrittenField(&field, &first, &count));
    // Field 11 has no memory and field 40 does not exist; the test only requires these calls to
    // return.
    dsp.markWritten(11, 0, 1); // no memory: ignored
    dsp.markWritten(40, 0, 1);
}

} // namespace

namespace {

struct PeriodCase {
    float sampleRate;
    int32_t blockSize;
    uint32_t period;
};

class RampPeriodOnReset : public ::testing::TestWithParam<PeriodCase> {};

// Each case builds a fresh effect with its own sample rate and block size, then checks the period
// word, its reciprocal rounded from double to float, and that the position word starts at 0.
TEST_P(RampPeriodOnReset, TheCallbackFindsThePeriodAndItsReciprocal) {
    const PeriodCase& c = GetParam();
    FakeEffect effect;
    effect.setSampleRateAndBlockSize(c.blockSize, c.sampleRate);
    TQDSPFloatHost dsp(&effect);
    dsp.notify(kTQNotifyAttach, -1, 0);
    dsp.notify(kTQNotifyReset, -1, 0);
    EXPECT_EQ(wordAt(dsp, 1, 1), c.period);
    EXPECT_EQ(floatAt(dsp, 1, 2), static_cast<float>(1.0 / c.period));
    EXPECT_EQ(wordAt(dsp, 1, 0), 0u);
}

// Ramp time 0.05 s: J = 2205, 2205, 100, 2 and 400 samples.
INSTANTIATE_TEST_SUITE_P(Cases, RampPeriodOnReset,
                         ::testing::Values(PeriodCase{44100, 512, 2560}, PeriodCase{44100, 4096, 4096},
                                           PeriodCase{2000, 512, 128}, PeriodCase{40, 9, 2},
                                           PeriodCase{8000, 509, 400}));

} // namespace

// While the format host may render, only the thread inside the render call writes the fields: a
// notification from elsewhere reaches handleNotification at once, and its upload (with a reset's
// ramp set-up) waits for the render thread's next callback, in code order.
TEST_F(DSPFloatHostTest, UploadsFromOutsideTheRenderCallWaitForTheRenderThread) {
    using Call = FakeEffect::Call;
    attach();
    reset();
    // With rendering possible and no render call active, uploads are held until the next process.
    dsp.setRenderingPossible(true);
    dsp.setFloat(0, TQDSPValueKind::kRamped, 0.75f, 1.0f);
    effect.calls.clear();
    dsp.notify(kTQNotifyReset, -1, 0);
    dsp.notify(kTQNotifyParameterChanged, 3, 0);
    // Both handlers run at once, the reset (13) before the parameter change (2, index 3).
    EXPECT_EQ(effect.calls, (std::vector<Call>{{'h', 13, -1}, {'h', 2, 3}}));
    EXPECT_EQ(floatAt(dsp, kTQFieldRampStart, 0), 0.0f); // no ramp set-up yet

    effect.calls.clear();
    float out[4] = {};
    float* outputs[2] = {out, out};
    float* inputs[4] = {out, out, out, out};
    dsp.process(inputs, outputs, 4);
    // process runs the held uploads in ascending code order, 2 before 13 although the reset came
    // first, and the parameter upload gets index -1 rather than 3; the reset's ramp set-up then
    // puts the 0.75 target into the ramp start.
    EXPECT_EQ(effect.calls, (std::vector<Call>{{'u', 2, -1}, {'u', 13, -1}}));
    EXPECT_EQ(floatAt(dsp, kTQFieldRampStart, 0), 0.75f);
    // Nothing is carried out twice.
    effect.calls.clear();
    dsp.process(inputs, outputs, 4);
    EXPECT_TRUE(effect.calls.empty());

    // Inside the render call the render thread writes at once; so does an attach (the host does
    // not render meanwhile).
    dsp.beginRender();
    dsp.notify(kTQNotifyBlockProcessed, -1, 0);
    dsp.endRender();
    dsp.notify(kTQNotifyAttach, -1, 0);
    EXPECT_EQ(effect.calls, (std::vector<Call>{{'h', 14, -1}, {'u', 14, -1}, {'h', 0, -1}, {'u', 0, -1}}));
    // Writes are refused outside a render call while rendering is possible, and allowed again once
    // it is not.
    EXPECT_FALSE(dsp.mayWriteFields());
    dsp.setRenderingPossible(false);
    EXPECT_TRUE(dsp.mayWriteFields());
}
