/*
 * Checks that the effect's VU reference level parameter takes its default from a product-scope
 * float preference. The stored value is clamped to the range 0 to 1, and any value that is not
 * finite is replaced by 0.19952624. An existing instance picks up a new setting only when its bank
 * is reset. TearDown writes 0.19952624 back, so the setting one test leaves behind does not reach
 * the next.
 */
#include <limits>
#include <string>

#include "EffectFixture.h"
#include "framework/effect/TQEffectPreferences.h"
#include "framework/platform/TQPlatform.h"
#include "product/effect/VelmoranMCParameters.h"

using namespace VelmoranMC;

namespace {

class VUReferencePreferenceTest : public EffectTest {
protected:
    void TearDown() override {
        store(0.19952624f);
        EffectTest::TearDown();
    }
    void store(float value) { writeFloatPreference("VUReferenceLevel", domain().c_str(), false, value); }
    std::string domain() { return preferenceDomain(effect.get(), kTQPreferenceScopeProduct); }
};

TEST_F(VUReferencePreferenceTest, TheProductDomainHoldsTheSetting) {
    EXPECT_EQ(domain(), "com.corvane.plugins.VelmoranMC");
}

TEST_F(VUReferencePreferenceTest, DefaultFollowsTheUserSettingClampedAndSane) {
    struct Row {
        float stored;
        float expected;
    };
    // Values above 1 clamp to 1 and values below 0 clamp to 0. Either infinity or NaN falls back
    // to 0.19952624.
    const Row rows[] = {
        {0.5f, 0.5f},
        {1.0f, 1.0f},
        {2.0f, 1.0f},
        {-3.0f, 0.0f},
        {std::numeric_limits<float>::infinity(), 0.19952624f},
        {-std::numeric_limits<float>::infinity(), 0.19952624f},
        {std::numeric_limits<float>::quiet_NaN(), 0.19952624f},
    };
    for (const Row& row : rows) {
        store(row.stored);
        EXPECT_EQ(floatBits(effect->getParameterDefault(kVUReferenceLevel)), floatBits(row.expected))
            << row.stored;
    }
}

TEST_F(VUReferencePreferenceTest, NewInstancesAndResetsUseTheSettingOfTheMoment) {
    store(0.5f);
    VelmoranMCImpl fresh;
    fresh.attachHost(&host);
    EXPECT_EQ(fresh.getParameter(kVUReferenceLevel), 0.5f);
    fresh.detachHost();

    // The instance made before keeps its value until its bank is reset.
    EXPECT_EQ(floatBits(effect->getParameter(kVUReferenceLevel)), floatBits(0.19952624f));
    effect->resetBankToDefaults();
    EXPECT_EQ(effect->getParameter(kVUReferenceLevel), 0.5f);
}

} // namespace
