/*
 * Maps the five scale indices to factors and titles, and reads or writes the chosen index as an
 * integer preference in the effect's editor domain; every entry point checks the index against the
 * table first.
 */
#include "editor/framework/TQUIScale.h"

#include <string>

#include "framework/effect/TQEffectPreferences.h"
#include "framework/platform/TQPlatform.h"

namespace TQEditorHelpers {
namespace {
constexpr float kFactors[kScaleCount] = {0.5f, 0.75f, 1.0f, 1.25f, 1.5f};
const char* const kTitles[kScaleCount] = {"50 %", "75 %", "100 %", "125 %", "150 %"};
constexpr const char* kPreferenceKey = "UIScaleFactor";

bool inTable(int32_t index) {
    return index >= 0 && index < kScaleCount;
}
} // namespace

float scaleFactorForIndex(int32_t index) {
    return inTable(index) ? kFactors[index] : 1.0f;
}

const char* scaleTitleForIndex(int32_t index) {
    return inTable(index) ? kTitles[index] : "";
}

int32_t storedScaleIndex(TQEffectInterface* effect) {
    const std::string domain = preferenceDomain(effect, kTQPreferenceScopeEditor);
    // Without a domain nothing can be read, so the default index 2 (100 %) is answered.
    if (domain.empty()) return kDefaultScaleIndex;
    const int32_t index = readIntPreference(kPreferenceKey, kDefaultScaleIndex, domain.c_str(), false);
    return inTable(index) ? index : kDefaultScaleIndex;
}

void storeScaleIndex(TQEffectInterface* effect, int32_t index) {
    const std::string domain = preferenceDomain(effect, kTQPreferenceScopeEditor);
    // An out-of-range index or a missing domain writes nothing.
    if (!inTable(index) || domain.empty()) return;
    writeIntPreference(kPreferenceKey, index, domain.c_str(), false);
}

} // namespace TQEditorHelpers
