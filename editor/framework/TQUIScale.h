#pragma once

#include <cstdint>

class TQEffectInterface;

// The five editor sizes and the stored choice ("UIScaleFactor", an index, in the product
// editor's preference domain).
namespace TQEditorHelpers {

constexpr int32_t kScaleCount = 5;
constexpr int32_t kDefaultScaleIndex = 2;

// 0.5, 0.75, 1.0, 1.25, 1.5; 1.0 for an index outside the table.
float scaleFactorForIndex(int32_t index);
// "50 %" ... "150 %"; "" outside the table.
const char* scaleTitleForIndex(int32_t index);
// The stored index; anything missing, of another type or outside 0-4 gives the default.
int32_t storedScaleIndex(TQEffectInterface* effect);
void storeScaleIndex(TQEffectInterface* effect, int32_t index);

} // namespace TQEditorHelpers
