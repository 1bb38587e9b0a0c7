/*
 * Checks that preference domains are built from the effect's short name for the product and editor
 * scopes and use a shared name for the common scope. An unknown scope or a null effect gives an
 * empty domain.
 */
#include <gtest/gtest.h>

#include "framework/effect/TQEffectBase.h"
#include "framework/effect/TQEffectPreferences.h"
#include "framework/platform/TQPlatform.h"

namespace {

class NamedEffect : public TQEffectBase {
public:
    NamedEffect() : TQEffectBase(1, 1) {}
    const char* getShortName() override { return "VelmoranMC"; }
};

} // namespace

TEST(PreferenceDomain, UsesTheEffectsShortName) {
    NamedEffect effect;
    EXPECT_EQ(preferenceDomain(&effect, kTQPreferenceScopeProduct), "com.corvane.plugins.VelmoranMC");
    // The editor scope repeats the short name after the product domain.
    EXPECT_EQ(preferenceDomain(&effect, kTQPreferenceScopeEditor),
              "com.corvane.plugins.VelmoranMC.VelmoranMC");
    EXPECT_EQ(preferenceDomain(&effect, kTQPreferenceScopeCommon), "com.corvane.plugins.Common");
    EXPECT_EQ(preferenceDomain(&effect, 7), "");
    EXPECT_EQ(preferenceDomain(nullptr, kTQPreferenceScopeProduct), "");
}
