/*
 * Tests banks, copy, paste and reset, and the undo history of the effect under a fake millisecond
 * clock, so that grouping edits by time is fixed by the test. `SetUp` installs the clock before
 * the base setup and clears the host log that setup left. `TearDown` removes the clock only after
 * the base teardown. `drag` performs one editor gesture and then moves the clock on by 1.5 s, so
 * consecutive drags are separate undo steps. `allValues`, `load` and `save` from the base fixture
 * compare whole states.
 */
#include "EffectFixture.h"
#include "framework/platform/TQPlatform.h"
#include "product/effect/VelmoranMCParameters.h"

using namespace VelmoranMC;

namespace {

// The time `fakeClock` returns. `SetUp` starts it at 100000 and the tests advance it by hand.
uint32_t fakeNow = 0;
uint32_t fakeClock() {
    return fakeNow;
}

class BanksAndUndoTest : public EffectTest {
protected:
    void SetUp() override {
        fakeNow = 100000;
        // The clock is installed before `EffectTest::SetUp`, so anything the base setup times
        // already reads the fake clock.
        setMillisecondClockForTesting(&fakeClock);
        EffectTest::SetUp();
        // Drops the notifications produced during setup so the counts in the tests start at zero.
        host.clear();
    }
    void TearDown() override {
        EffectTest::TearDown();
        // The clock is reset only after the base teardown is done with the effect.
        setMillisecondClockForTesting(nullptr);
    }
    // One editor drag of a control to a value, followed by a pause of 1.5 s.
    void drag(int32_t index, float value) {
        effect->beginEdit(index);
        effect->setParameter(index, value, true);
        effect->endEdit(index);
        // 1500 ms is past the one-second window within which touches of a continuous control
        // merge, as the test at 778 shows.
        fakeNow += 1500;
    }
    float mix() { return effect->getParameter(kMix); }
};

TEST_F(BanksAndUndoTest, EachBankKeepsItsOwnValues) {
    effect->selectBank(2);
    effect->setParameter(kMix, 0.3f, true);
    effect->selectBank(0);
    EXPECT_EQ(mix(), 1.0f);
    effect->selectBank(2);
    EXPECT_EQ(mix(), 0.3f);
}

TEST_F(BanksAndUndoTest, SelectingABankAnnouncesEveryParameterAndIgnoresBadIndices) {
    effect->selectBank(1);
    // One parameter-changed notification arrives for each parameter.
    EXPECT_EQ(host.count(kTQNotifyParameterChanged), kNumParameters);
    EXPECT_EQ(host.parameterChanged.size(), static_cast<size_t>(kNumParameters));
    EXPECT_TRUE(effect->isBankChanged());
    host.clear();
    // There are banks 0 to 3, so 4 and -1 are ignored: no bank change and no notification.
    effect->selectBank(4);
    effect->selectBank(-1);
    EXPECT_EQ(effect->getCurrentBank(), 1);
    EXPECT_TRUE(host.notifications.empty());
}

TEST_F(BanksAndUndoTest, CopyAndPasteCarryEveryValueButTheBankParameter) {
    effect->setParameter(kMix, 0.3f, true);
    effect->setParameter(channelParameter(1, kTransformer), 0.0f, true);
    effect->copyBankToBuffer();
    // Setting the Bank parameter to 1/3 selects bank 1.
    effect->setParameter(kBank, 1.0f / 3.0f, true);
    ASSERT_EQ(effect->getCurrentBank(), 1);
    const float bankOfB = effect->getBankValue(1, kBank);
    host.clear();
    effect->pasteBufferToBank();
    for (int32_t i = 0; i < kNumParameters; ++i)
        if (i != kBank && i != kOversampling) {
            EXPECT_EQ(effect->getBankValue(1, i), effect->getBankValue(0, i)) << i;
        }
    EXPECT_EQ(effect->getBankValue(1, kBank), bankOfB);
    EXPECT_EQ(effect->getParameter(kBank), 1.0f / 3.0f);
    // The global ones (Bank, Oversampling) stay.
    EXPECT_EQ(host.count(kTQNotifyParameterChanged), kNumParameters - 2);
}

TEST_F(BanksAndUndoTest, PasteWithNothingCopiedChangesNothing) {
    effect->setParameter(kMix, 0.3f, true);
    host.clear();
    const std::vector<float> before = allValues();
    effect->pasteBufferToBank();
    EXPECT_EQ(allValues(), before);
    EXPECT_TRUE(host.notifications.empty());
    EXPECT_TRUE(host.parameterChanged.empty());
}

TEST_F(BanksAndUndoTest, ResetTouchesOnlyTheCurrentBankAndSparesLockedParameters) {
    for (int32_t bank = 0; bank < 4; ++bank) {
        effect->selectBank(bank);
        effect->setParameter(kMix, 0.1f, true);
        effect->setParameter(kSidechainHPFreq, 0.5f, true);
    }
    effect->selectBank(1);
    effect->setParameterLocked(kSidechainHPFreq, true);
    // The reset restores Mix to its default of 1.0 in bank 1 only. The locked sidechain frequency
    // keeps 0.5.
    effect->resetBankToDefaults();
    EXPECT_EQ(effect->getBankValue(1, kMix), 1.0f);
    EXPECT_EQ(effect->getBankValue(1, kSidechainHPFreq), 0.5f);
    for (int32_t bank : {0, 2, 3})
        EXPECT_EQ(effect->getBankValue(bank, kMix), 0.1f) << bank;
    EXPECT_EQ(effect->getCurrentBank(), 1);
}

TEST_F(BanksAndUndoTest, LockedParameterTakesThePastedValue) {
    effect->setParameter(kMix, 0.3f, true);
    effect->copyBankToBuffer();
    effect->selectBank(3);
    effect->setParameterLocked(kMix, true);
    // A lock protects against reset but not against paste.
    effect->pasteBufferToBank();
    EXPECT_EQ(mix(), 0.3f);
}

TEST_F(BanksAndUndoTest, ThreeDragsUndoAndRedoStepByStep) {
    drag(kMix, 0.7f);
    drag(kMix, 0.5f);
    drag(kMix, 0.2f);
    // The fourth undo finds no earlier step and leaves the default of 1.0 in place; the fourth
    // redo likewise stays at 0.2.
    const float expectedUndo[] = {0.5f, 0.7f, 1.0f, 1.0f};
    for (float expected : expectedUndo) {
        effect->undo();
        EXPECT_EQ(mix(), expected);
    }
    const float expectedRedo[] = {0.7f, 0.5f, 0.2f, 0.2f};
    for (float expected : expectedRedo) {
        effect->redo();
        EXPECT_EQ(mix(), expected);
    }
}

TEST_F(BanksAndUndoTest, TouchesWithinASecondOfAContinuousControlAreOneStep) {
    effect->beginEdit(kMix);
    effect->setParameter(kMix, 0.7f, true);
    fakeNow += 500;
    // This second touch comes 500 ms later, within the window, so both touches form one step. One
    // undo returns to 1.0 and the next has nothing left.
    effect->beginEdit(kMix);
    effect->setParameter(kMix, 0.4f, true);
    effect->undo();
    EXPECT_EQ(mix(), 1.0f);
    effect->undo();
    EXPECT_EQ(mix(), 1.0f);
}

TEST_F(BanksAndUndoTest, ChangingAnythingAfterUndoEndsRedo) {
    drag(kMix, 0.7f);
    drag(kMix, 0.5f);
    effect->undo();
    ASSERT_EQ(mix(), 0.7f);
    // A host change without a gesture: the redo branch no longer matches the present.
    effect->setParameter(kSidechainHPFreq, 0.9f, true);
    effect->redo();
    // Redo does nothing, and the host's change survives.
    EXPECT_EQ(mix(), 0.7f);
    EXPECT_EQ(effect->getParameter(kSidechainHPFreq), 0.9f);
    effect->redo();
    EXPECT_EQ(mix(), 0.7f);

    // An editor gesture after an undo records over the redo branch.
    effect->undo();
    ASSERT_EQ(mix(), 1.0f);
    // This drag records over the redo branch. Its undo returns the optical gain to 6/23, the value
    // it held before.
    drag(channelParameter(0, kOpticalGain), 1.0f);
    effect->redo();
    EXPECT_EQ(mix(), 1.0f);
    effect->undo();
    EXPECT_EQ(effect->getParameter(channelParameter(0, kOpticalGain)), 6.0f / 23.0f);
}

TEST_F(BanksAndUndoTest, UndoOfAPresetLoadRestoresTheSettingsBefore) {
    drag(kMix, 0.4f);
    effect->selectBank(2);
    drag(channelParameter(1, kDiscreteGain), 0.0f);
    const std::vector<float> before = allValues();
    std::vector<uint8_t> preset(644);
    char name[40];
    // Factory preset 17 is a 644-byte chunk, and loading it is one undo step.
    ASSERT_EQ(effect->getFactoryPreset(17, name, 39, preset.data(), 644), 644);
    ASSERT_EQ(load(preset), 644);
    const std::vector<uint8_t> loaded = save();
    ASSERT_NE(allValues(), before);
    effect->undo();
    EXPECT_EQ(allValues(), before);
    // Undo also restores the bank that was selected before the load.
    EXPECT_EQ(effect->getCurrentBank(), 2);
    effect->redo();
    // Redo gives back a byte-identical saved state.
    EXPECT_EQ(save(), loaded);
}

TEST_F(BanksAndUndoTest, PasteAndResetAreUndoable) {
    effect->setParameter(kMix, 0.3f, true);
    effect->copyBankToBuffer();
    effect->selectBank(1);
    effect->pasteBufferToBank();
    ASSERT_EQ(mix(), 0.3f);
    effect->resetBankToDefaults();
    ASSERT_EQ(mix(), 1.0f);
    effect->undo();
    // The first undo reverts the reset (0.3), and the second reverts the paste to bank 1's earlier
    // 1.0. Bank 0 is never touched.
    EXPECT_EQ(mix(), 0.3f);
    effect->undo();
    EXPECT_EQ(mix(), 1.0f);
    EXPECT_EQ(effect->getBankValue(0, kMix), 0.3f);
}

TEST_F(BanksAndUndoTest, AfterTheRingWrapsUndoStopsAtTheOldestKeptStateAndRedoReturnsToTheNewest) {
    // 40 steps through a ring of 32: the oldest 9 start states are gone.
    const auto valueOf = [](int32_t step) { return static_cast<float>(step) / 64.0f; };
    for (int32_t step = 1; step <= 40; ++step)
        drag(kMix, valueOf(step));
    ASSERT_EQ(mix(), valueOf(40));
    int32_t undone = 0;
    for (; undone < 40; ++undone) {
        const float present = mix();
        effect->undo();
        // An undo that changes nothing means the oldest kept state has been reached.
        if (mix() == present) break;
        EXPECT_EQ(mix(), valueOf(39 - undone));
    }
    // 31 undos take the value from valueOf(40) down to valueOf(39 - 30) = valueOf(9), and the 32nd
    // undo changes nothing.
    EXPECT_EQ(undone, 31);
    EXPECT_EQ(mix(), valueOf(9));
    // 40 redos are more than enough. The extra ones do nothing once the newest state is back.
    for (int32_t redone = 0; redone < 40; ++redone)
        effect->redo();
    EXPECT_EQ(mix(), valueOf(40));
    // And back down again the same way.
    for (int32_t i = 0; i < 40; ++i)
        effect->undo();
    EXPECT_EQ(mix(), valueOf(9));
}

TEST_F(BanksAndUndoTest, RefusedChunkLeavesNoUndoStep) {
    drag(kMix, 0.5f);
    const uint8_t garbage[3] = {1, 2, 3};
    // A 3-byte chunk is refused with 0. The next undo goes back past the drag to 1.0, so the
    // refused load pushed no step.
    EXPECT_EQ(effect->loadState(garbage, 3), 0);
    effect->undo();
    EXPECT_EQ(mix(), 1.0f);
}

} // namespace
