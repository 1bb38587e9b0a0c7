/*
 * Checks the state chunk that saveState writes and loadState reads. It starts with a 24-byte
 * header: tag, two size words, entry count, values per entry and current bank. One entry per
 * parameter follows, a four-byte identifier and then one big-endian float per bank. Tests cover
 * the exact default layout, round trips, chunks with more or fewer banks or entries, unknown
 * identifiers, out-of-range values and locked parameters. They also cover the controller-map block
 * after the entries, the legacy headerless layout, and damaged chunks that must be refused with no
 * change. Hand-built chunks from ChunkBuilder provide the damaged and older forms.
 */
#include <cmath>
#include <limits>
#include <string>

#include "ChunkBuilder.h"
#include "EffectFixture.h"
#include "product/effect/VelmoranMCParameters.h"

using namespace VelmoranMC;

namespace {

// The total is 24 header bytes plus 32 entries of 4 + 4 × 4 bytes: 24 + 32 × 20 = 664.
constexpr int32_t kChunkSize = 664;

// The product with controller mapping switched on, to reach the map block of the chunk.
class MappingEffect : public VelmoranMCImpl {
public:
    // Adding kTQFeatureMidiMapping makes save append the 1036-byte map block and makes load read
    // it.
    uint32_t getFeatureFlags() override { return VelmoranMCImpl::getFeatureFlags() | kTQFeatureMidiMapping; }
};

class StateChunkTest : public EffectTest {
protected:
    // A few distinct values in every bank, bank C current.
    void setDistinctValues() {
        // Each bank gets its own Mix (0.1 to 0.4), its own Optical Threshold 2 step and
        // alternating Mode values, so a load that mixed up banks would show.
        for (int32_t bank = 0; bank < 4; ++bank) {
            effect->selectBank(bank);
            effect->setParameter(kMix, 0.1f * static_cast<float>(bank + 1), false);
            effect->setParameter(channelParameter(1, kOpticalThreshold), static_cast<float>(bank) / 23.0f,
                                 false);
            effect->setParameter(kMode, bank % 2 == 0 ? 0.0f : 1.0f, false);
        }
        // Switching banks through the Bank parameter makes the saved current-bank field 2.
        // Clearing the host then drops the notifications this produced, so later counts start at
        // zero.
        effect->setParameter(kBank, 2.0f / 3.0f, true);
        host.clear();
    }
};

TEST_F(StateChunkTest, DefaultChunkHasTheExactHeaderAndSize) {
    EXPECT_EQ(effect->saveState(nullptr, 0), kChunkSize);
    const std::vector<uint8_t> chunk = save();
    ASSERT_EQ(chunk.size(), 664u);
    // These words are what ChunkBuilder::header(32, 4, 0) would write: sizes 656 and 664, 32
    // entries, 4 values each, bank 0.
    const std::vector<uint8_t> header = {0x50, 0x6D, 0x74, 0x72, 0x00, 0x00, 0x02, 0x90,
                                         0x00, 0x00, 0x02, 0x98, 0x00, 0x00, 0x00, 0x20,
                                         0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(std::vector<uint8_t>(chunk.begin(), chunk.begin() + 24), header);
    // First entry: "Bypa" and 1.0 in all four banks.
    const std::vector<uint8_t> bypass = {'B', 'y', 'p',  'a',  0x3F, 0x80, 0,    0,    0x3F, 0x80,
                                         0,   0,   0x3F, 0x80, 0,    0,    0x3F, 0x80, 0,    0};
    EXPECT_EQ(std::vector<uint8_t>(chunk.begin() + 24, chunk.begin() + 44), bypass);
    // Entries follow in index order: Optical Gain 2 (index 15) holds 6/23.
    const size_t gain2 = 24 + 15 * 20;
    EXPECT_EQ(std::string(chunk.begin() + gain2, chunk.begin() + gain2 + 4), "OGn2");
    EXPECT_EQ(std::vector<uint8_t>(chunk.begin() + gain2 + 4, chunk.begin() + gain2 + 8),
              (std::vector<uint8_t>{0x3E, 0x85, 0x90, 0xB2}));
}

TEST_F(StateChunkTest, ABufferOneByteShortIsLeftUntouched) {
    // Only 643 bytes exist, and the size passed, 663, is still below the 664 needed. The call
    // writes nothing and returns the needed size.
    std::vector<uint8_t> buffer(643, 0xAB);
    EXPECT_EQ(effect->saveState(buffer.data(), 663), kChunkSize);
    EXPECT_EQ(buffer, std::vector<uint8_t>(643, 0xAB));
}

TEST_F(StateChunkTest, RoundTripRestoresEveryBankAndTheCurrentBank) {
    setDistinctValues();
    const std::vector<uint8_t> chunk = save();
    // Byte 23 is the low byte of the current-bank word.
    EXPECT_EQ(chunk[23], 2);
    const std::vector<float> before = allValues();

    RecordingHost otherHost;
    VelmoranMCImpl other;
    other.attachHost(&otherHost);
    otherHost.clear();
    // A separate instance shows that the chunk alone carries all four banks and the current bank.
    EXPECT_EQ(other.loadState(chunk.data(), kChunkSize), kChunkSize);
    EXPECT_EQ(other.getCurrentBank(), 2);
    for (int32_t bank = 0; bank < 4; ++bank)
        for (int32_t i = 0; i < kNumParameters; ++i)
            EXPECT_EQ(floatBits(other.getBankValue(bank, i)),
                      floatBits(before[static_cast<size_t>(bank * kNumParameters + i)]));
    // After a load every parameter is announced once to the DSP side and to the host.
    EXPECT_EQ(otherHost.count(kTQNotifyParameterChanged), kNumParameters);
    EXPECT_EQ(otherHost.parameterChanged.size(), static_cast<size_t>(kNumParameters));
    other.detachHost();
}

TEST_F(StateChunkTest, LoadingOwnChunkReturnsItsSizeAndBumpsTheChangeCount) {
    const std::vector<uint8_t> chunk = save();
    // The chunk holds the values already present, yet the change count must still move.
    const uint16_t count = effect->getChangeCount();
    EXPECT_EQ(load(chunk), kChunkSize);
    EXPECT_NE(effect->getChangeCount(), count);
}

TEST_F(StateChunkTest, ExtraBanksInTheChunkAreSkipped) {
    ChunkBuilder chunk;
    // Each entry has eight values: banks 0 to 3 take the first four, and the other four are
    // stepped over. The return is 24 + 2 × (4 + 8 × 4) = 96.
    chunk.header(2, 8, 1)
        .entry("kMix", {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f})
        .entry("OTh1", {1.0f, 0.0f, 1.0f, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f});
    EXPECT_EQ(load(chunk.bytes), 24 + 2 * 36);
    EXPECT_EQ(effect->getCurrentBank(), 1);
    const float mix[] = {0.1f, 0.2f, 0.3f, 0.4f};
    for (int32_t bank = 0; bank < 4; ++bank) {
        EXPECT_EQ(effect->getBankValue(bank, kMix), mix[bank]);
        EXPECT_EQ(effect->getBankValue(bank, channelParameter(0, kOpticalThreshold)),
                  bank % 2 == 0 ? 1.0f : 0.0f);
    }
    // The copy buffer behind the banks is not a bank of the chunk.
    EXPECT_EQ(effect->getBankValue(4, kMix), 0.0f);
}

TEST_F(StateChunkTest, FewerBanksAndOmittedParametersKeepTheRest) {
    effect->selectBank(3);
    effect->setParameter(kMix, 0.25f, false);
    ChunkBuilder chunk;
    // One entry carries two banks. Banks 0 and 1 take its values, bank 2 keeps the default 1.0 and
    // bank 3 keeps the 0.25 set before. Mode is not in the chunk and keeps its default.
    chunk.header(1, 2, 0).entry("kMix", {0.5f, 0.75f});
    EXPECT_EQ(load(chunk.bytes), 24 + 12);
    EXPECT_EQ(effect->getCurrentBank(), 0);
    EXPECT_EQ(effect->getBankValue(0, kMix), 0.5f);
    EXPECT_EQ(effect->getBankValue(1, kMix), 0.75f);
    EXPECT_EQ(effect->getBankValue(2, kMix), 1.0f);
    EXPECT_EQ(effect->getBankValue(3, kMix), 0.25f);
    EXPECT_EQ(effect->getBankValue(0, kMode), 1.0f);
}

TEST_F(StateChunkTest, UnknownIdentifierIsSkippedAndTheOthersApply) {
    ChunkBuilder chunk;
    // The unknown entry is stepped over by its full 20 bytes, so the entries after it still line
    // up. A 0.1 anywhere else would mean it had been applied to some parameter.
    chunk.header(3, 4, 0)
        .entry("Zzzz", {0.1f, 0.1f, 0.1f, 0.1f})
        .entry("kMix", {0.3f, 0.3f, 0.3f, 0.3f})
        .entry("SCHP", {0.6f, 0.6f, 0.6f, 0.6f});
    EXPECT_EQ(load(chunk.bytes), 24 + 3 * 20);
    EXPECT_EQ(effect->getParameter(kMix), 0.3f);
    EXPECT_EQ(effect->getParameter(kSidechainHPFreq), 0.6f);
    for (int32_t i = 0; i < kNumParameters; ++i)
        if (i != kMix && i != kSidechainHPFreq) {
            EXPECT_NE(effect->getParameter(i), 0.1f) << i;
        }
}

TEST_F(StateChunkTest, StoredBankOutOfRangeKeepsTheCurrentBankButLoadsValues) {
    effect->selectBank(1);
    ChunkBuilder chunk;
    // Bank 7 is outside 0..3, so bank 1 stays current and getParameter reads that bank's 0.4. The
    // return is 24 + 20 = 44.
    chunk.header(1, 4, 7).entry("kMix", {0.2f, 0.4f, 0.6f, 0.8f});
    EXPECT_EQ(load(chunk.bytes), 44);
    EXPECT_EQ(effect->getCurrentBank(), 1);
    EXPECT_EQ(effect->getParameter(kMix), 0.4f);
}

TEST_F(StateChunkTest, ControllerMapBlockIsIgnoredByTheProduct) {
    effect->setParameter(kMix, 0.5f, false);
    std::vector<uint8_t> chunk = save();
    ChunkBuilder map;
    // The block is a tag, a byte count of 1036 and a pair count of 128, followed by 128 pairs of
    // controller and parameter identifier, with ~0 for none: 12 + 128 × 8 = 1036 bytes.
    map.tag("CMap").word(1036).word(128);
    for (uint32_t c = 0; c < 128; ++c)
        map.word(c).word(c == 7 ? static_cast<uint32_t>(TQFourCC("kMix")) : ~0u);
    chunk.insert(chunk.end(), map.bytes.begin(), map.bytes.end());
    effect->setParameter(kMix, 0.1f, false);
    // Without the mapping feature the bytes after the entries are not read. The return stays 664
    // and controller 7 stays unmapped.
    EXPECT_EQ(load(chunk), kChunkSize);
    EXPECT_EQ(effect->getParameter(kMix), 0.5f);
    EXPECT_EQ(effect->getMappedParameter(7), -1);
}

TEST_F(StateChunkTest, ControllerMapRoundTripsWhenTheFeatureIsOn) {
    RecordingHost mappingHost;
    MappingEffect mapping;
    mapping.attachHost(&mappingHost);
    // Map controller 7 to Mix through learn.
    mapping.setMidiLearn(true);
    mapping.beginEdit(kMix);
    // The learn sequence maps controller 7 to Mix, as getMappedParameter on the loading instance
    // later shows.
    ASSERT_TRUE(mapping.assignLearnedParameter(7));
    mapping.setMidiLearn(false);
    std::vector<uint8_t> chunk(static_cast<size_t>(mapping.saveState(nullptr, 0)));
    ASSERT_EQ(chunk.size(), 664u + 1036u);
    ASSERT_EQ(mapping.saveState(chunk.data(), static_cast<int32_t>(chunk.size())), 1700);
    EXPECT_EQ(std::string(chunk.begin() + 664, chunk.begin() + 668), "CMap");

    MappingEffect other;
    other.attachHost(&mappingHost);
    EXPECT_EQ(other.loadState(chunk.data(), 1700), 1700);
    EXPECT_EQ(other.getMappedParameter(7), kMix);
    EXPECT_EQ(other.getMappedParameter(8), -1);

    // A map block that claims more bytes than remain is ignored; the map stays, the values still load.
    std::vector<uint8_t> cut(chunk.begin(), chunk.end() - 8);
    other.resetControllerMap(-1);
    other.setParameter(kMix, 0.2f, false);
    EXPECT_EQ(other.loadState(cut.data(), static_cast<int32_t>(cut.size())), kChunkSize);
    EXPECT_EQ(other.getMappedParameter(7), -1);
    EXPECT_EQ(other.getParameter(kMix), 1.0f);

    // Pair counts that do not fit the block, negative ones and wild controllers change nothing harmful.
    for (uint32_t pairs : {129u, 0x7FFFFFFFu, 0xFFFFFFFFu, 0x80000000u}) {
        std::vector<uint8_t> bad = chunk;
        putWord(bad, 664 + 8, pairs);
        other.resetControllerMap(-1);
        EXPECT_EQ(other.loadState(bad.data(), static_cast<int32_t>(bad.size())), kChunkSize) << pairs;
        EXPECT_EQ(other.getMappedParameter(7), -1);
    }
    std::vector<uint8_t> wild = chunk;
    // Offset 664 + 12 + 7 × 8 is the controller word of pair 7, which is set to 5000 here. The
    // load still returns 1700, but controller 7 is not mapped.
    putWord(wild, 664 + 12 + 7 * 8, 5000);
    EXPECT_EQ(other.loadState(wild.data(), 1700), 1700);
    EXPECT_EQ(other.getMappedParameter(7), -1);
    other.detachHost();
    mapping.detachHost();
}

TEST_F(StateChunkTest, ChunkShorterThanFourBytesIsRefusedSilently) {
    const std::vector<uint8_t> chunk = save();
    host.clear();
    // Fewer than four bytes, or a null pointer, returns 0 before anything is applied, so the host
    // hears nothing.
    EXPECT_EQ(effect->loadState(chunk.data(), 3), 0);
    EXPECT_EQ(effect->loadState(nullptr, 664), 0);
    EXPECT_TRUE(host.notifications.empty());
    EXPECT_TRUE(host.parameterChanged.empty());
}

TEST_F(StateChunkTest, LockedParameterKeepsItsValue) {
    effect->setParameter(kMix, 0.5f, false);
    const std::vector<uint8_t> chunk = save();
    effect->setParameter(kMix, 0.25f, false);
    effect->setParameter(kSidechainHPFreq, 0.9f, false);
    // The locked Mix keeps 0.25 through the load, while the unlocked SC HP Freq is restored.
    effect->setParameterLocked(kMix, true);
    EXPECT_EQ(load(chunk), kChunkSize);
    EXPECT_EQ(effect->getParameter(kMix), 0.25f);
    EXPECT_NE(effect->getParameter(kSidechainHPFreq), 0.9f);
}

TEST_F(StateChunkTest, NonFiniteAndOutOfRangeValuesLoadAsSafeValues) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    ChunkBuilder chunk;
    // NaN and both infinities load as 0, finite values above 1 load as 1, and negatives load as 0.
    // In-range values, even the denormal 1e-40, are kept bit for bit. The return is 24 + 3 × 20 =
    // 84.
    chunk.header(3, 4, 0)
        .entry("kMix", {nan, inf, -inf, -0.5f})
        .entry("DRa1", {nan, 7.0f, 0.4f, inf})
        .entry("SCHP", {1.5f, 0.5f, -nan, 1e-40f});
    EXPECT_EQ(load(chunk.bytes), 84);
    const float mix[] = {0.0f, 0.0f, 0.0f, 0.0f};
    const float ratio[] = {0.0f, 1.0f, 0.4f, 0.0f};
    const float frequency[] = {1.0f, 0.5f, 0.0f, 1e-40f};
    for (int32_t bank = 0; bank < 4; ++bank) {
        EXPECT_EQ(effect->getBankValue(bank, kMix), mix[bank]) << bank;
        EXPECT_EQ(effect->getBankValue(bank, channelParameter(0, kDiscreteRatio)), ratio[bank]) << bank;
        EXPECT_EQ(effect->getBankValue(bank, kSidechainHPFreq), frequency[bank]) << bank;
    }
}

TEST_F(StateChunkTest, LegacyLayoutLoadsOneRunPerBank) {
    ChunkBuilder chunk;
    // The legacy layout is a bare current-bank word, then each bank's values in index order with
    // no tags: 4 + 4 × 31 × 4 = 500 bytes.
    chunk.word(3);
    for (int32_t bank = 0; bank < 4; ++bank)
        for (int32_t i = 0; i < kNumOriginalParameters; ++i)
            chunk.value(static_cast<float>(bank * kNumOriginalParameters + i) / 200.0f);
    ASSERT_EQ(chunk.bytes.size(), 500u);
    EXPECT_EQ(load(chunk.bytes), 500);
    EXPECT_EQ(effect->getCurrentBank(), 3);
    for (int32_t bank = 0; bank < 4; ++bank)
        for (int32_t i = 0; i < kNumOriginalParameters; ++i)
            EXPECT_EQ(effect->getBankValue(bank, i),
                      static_cast<float>(bank * kNumOriginalParameters + i) / 200.0f);

    // Shorter runs fill the first parameters; a partial run's tail is not read.
    ChunkBuilder shortRuns;
    // The 40 bytes hold (40 − 4) / 4 = 9 values after the bank word, which gives 2 per bank with 1
    // left over. The load returns 4 + 4 × 2 × 4 = 36, and bank 2's third value keeps what the
    // first load stored.
    shortRuns.word(0);
    for (int32_t bank = 0; bank < 4; ++bank)
        shortRuns.value(0.5f).value(0.25f);
    shortRuns.word(0x3F800000);
    EXPECT_EQ(load(shortRuns.bytes), 36);
    EXPECT_EQ(effect->getCurrentBank(), 0);
    EXPECT_EQ(effect->getBankValue(2, 0), 0.5f);
    EXPECT_EQ(effect->getBankValue(2, 1), 0.25f);
    EXPECT_EQ(effect->getBankValue(2, 2), static_cast<float>(2 * kNumOriginalParameters + 2) / 200.0f);
}

// Chunks that carry nothing valid: the effect must refuse them whole, without reading outside
// the bytes, and keep every value and the current bank.
struct DamagedChunk {
    std::string name;
    std::vector<uint8_t> bytes;
};

// Every truncation of the valid chunk is built, from 0 bytes up to one byte short. Copies are also
// made in which single header words no longer agree with the data.
std::vector<DamagedChunk> damagedChunks(const std::vector<uint8_t>& valid) {
    std::vector<DamagedChunk> cases;
    for (size_t length = 0; length < valid.size(); ++length)
        cases.push_back({"truncated to " + std::to_string(length), {valid.begin(), valid.begin() + length}});
    const auto withWord = [&](const std::string& name, size_t offset, uint32_t value) {
        std::vector<uint8_t> bytes = valid;
        putWord(bytes, offset, value);
        cases.push_back({name, bytes});
    };
    withWord("wrong tag", 0, 0x506D7478);
    withWord("tag of another format", 0, static_cast<uint32_t>(TQFourCC("RIFF")));
    withWord("one entry more than present", 12, 33);
    withWord("huge entry count", 12, 0x7FFFFFFF);
    withWord("entry count with sign bit", 12, 0x80000000);
    withWord("negative entry count", 12, 0xFFFFFFFF);
    withWord("huge bank count", 16, 0x7FFFFFFF);
    withWord("negative bank count", 16, 0xFFFFFFFF);
    // 4 × 0x3FFFFFFF + 4 = 2^32, which wraps to 0 in 32 bits; 0x40000000 banks reach 2^32 in the
    // same way.
    withWord("bank count whose entry size wraps to zero", 16, 0x3FFFFFFF);
    withWord("bank count overflowing 32-bit sizes", 16, 0x40000000);
    // The valid chunk is 664 bytes, so 665, and a following size of 657 (657 + 8), each claim one
    // byte more than is present.
    withWord("declared block size past the data", 8, 665);
    withWord("declared following size past the data", 4, 657);
    withWord("huge declared size", 8, 0x7FFFFFFF);
    withWord("negative declared size", 8, 0xFFFFFF00);
    {
        std::vector<uint8_t> bytes = valid;
        putWord(bytes, 12, 0x10000000);
        putWord(bytes, 16, 0x10000000);
        cases.push_back({"entry and bank counts whose product overflows", bytes});
    }
    {
        std::vector<uint8_t> bytes = valid;
        putWord(bytes, 12, 0xFFFFFFFF);
        putWord(bytes, 16, 0xFFFFFFFE);
        cases.push_back({"two negative counts", bytes});
    }
    // 19 bytes cannot hold a bank word plus one value for each of the four banks, which needs 4 +
    // 16 = 20 bytes.
    cases.push_back({"legacy without one value per bank", std::vector<uint8_t>(19, 0)});
    {
        std::vector<uint8_t> bytes(500, 0);
        // Bank word 4 is past the last bank index, 3.
        putWord(bytes, 0, 4);
        cases.push_back({"legacy with a bank number that is none", bytes});
    }
    return cases;
}

TEST_F(StateChunkTest, DamagedChunksAreRefusedWithoutAnyChange) {
    setDistinctValues();
    // Moving Meter Select 1 off its default makes one more value in the chunk differ from the
    // defaults.
    effect->setParameter(channelParameter(0, kMeterSelect), 1.0f, false);
    const std::vector<uint8_t> valid = save();
    // Make the effect differ from the chunk, so a partial load would show.
    effect->selectBank(1);
    effect->setParameter(kMix, 0.9f, false);
    const std::vector<float> before = allValues();
    host.clear();
    for (const DamagedChunk& damaged : damagedChunks(valid)) {
        SCOPED_TRACE(damaged.name);
        // A copy of exactly the chunk's size, so a read past its end is caught by the sanitizer.
        const size_t size = damaged.bytes.size();
        // For the empty case a null pointer with size 0 is passed instead of a zero-length
        // allocation.
        std::unique_ptr<uint8_t[]> exact(size > 0 ? new uint8_t[size] : nullptr);
        std::copy(damaged.bytes.begin(), damaged.bytes.end(), exact.get());
        // Each damaged chunk must return 0 and leave every bank value and the current bank as they
        // were. The check runs after every case, so a partial load is caught at the case that
        // caused it.
        EXPECT_EQ(effect->loadState(exact.get(), static_cast<int32_t>(size)), 0);
        EXPECT_EQ(allValues(), before);
        EXPECT_EQ(effect->getCurrentBank(), 1);
    }
    EXPECT_TRUE(host.notifications.empty());
    EXPECT_TRUE(host.parameterChanged.empty());
}

TEST_F(StateChunkTest, HeaderOnlyChunkAppliesJustTheBank) {
    ChunkBuilder chunk;
    // With zero entries, the header sizes come to 24 whatever the values-per-entry word says. The
    // load returns 24, and only the current bank changes, to 2.
    chunk.header(0, 0x7FFFFFFF, 2);
    putWord(chunk.bytes, 4, 16);
    putWord(chunk.bytes, 8, 24);
    const std::vector<float> before = allValues();
    EXPECT_EQ(load(chunk.bytes), 24);
    EXPECT_EQ(effect->getCurrentBank(), 2);
    EXPECT_EQ(allValues(), before);
}

} // namespace

// Every chunk written before Oversampling existed carries 31 entries: it loads whole and leaves the
// unit at "Off"; a chunk with the entry restores it.
TEST_F(StateChunkTest, ChunksWithoutOversamplingLoadAsOff) {
    // Dropping the last 20 bytes removes the OvSm entry. The size words and count are then
    // rewritten to 636, 644 and 31, the form of a chunk without Oversampling.
    std::vector<uint8_t> chunk = save();
    chunk.resize(chunk.size() - 20);
    putWord(chunk, 4, static_cast<uint32_t>(chunk.size() - 8));
    putWord(chunk, 8, static_cast<uint32_t>(chunk.size()));
    putWord(chunk, 12, 31);
    ASSERT_EQ(std::string(chunk.end() - 20, chunk.end() - 16), "VURf");
    EXPECT_EQ(load(chunk), 644);
    EXPECT_EQ(effect->getCurrentStep(kOversampling), 0);

    // 1.0 is the top step, 2. The second instance must report the same nonzero latency after
    // loading, so the Oversampling value reaches the latency through a load.
    effect->setParameter(kOversampling, 1.0f, true);
    const std::vector<uint8_t> withEntry = save();
    ASSERT_EQ(std::string(withEntry.end() - 20, withEntry.end() - 16), "OvSm");
    RecordingHost otherHost;
    VelmoranMCImpl other;
    other.attachHost(&otherHost);
    EXPECT_EQ(other.loadState(withEntry.data(), static_cast<int32_t>(withEntry.size())), kChunkSize);
    EXPECT_EQ(other.getCurrentStep(kOversampling), 2);
    EXPECT_EQ(other.getLatencySamples(), effect->getLatencySamples());
    EXPECT_GT(other.getLatencySamples(), 0);
    other.detachHost();
}
