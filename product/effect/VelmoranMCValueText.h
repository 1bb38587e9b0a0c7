#pragma once

#include <cstdint>

#include "framework/effect/TQPlainRange.h"
#include "product/effect/VelmoranMCParameterTable.h"

namespace VelmoranMC {

// Texts follow the framework convention: at most maxLength characters plus the terminator.

// A name from a long-to-short list followed by a number ("O Thr 2", "OThr2"): the list entry is chosen
// for one character less, the blank only when it still leaves room for the digit.
void formatNumberedName(char* buffer, int32_t maxLength, const char* names, char digit);

// The value text of a table row for a normalised value and its step.
void formatParameterValue(const ParameterInfo& info, int32_t step, float value, char* buffer,
                          int32_t maxLength);

// The plain range a continuous row's text shows (percent, hertz, decibels); false for stepped rows.
bool plainRangeOf(const ParameterInfo& info, TQPlainRange& range);

// Decibel text ("-14,5", "+3", "-14.5 dB") to a normalised linear level in [0, 1]; -1 when not usable.
float parseVUReferenceText(const char* text);

// A preference value as a VU reference level: absent or not finite gives -14 dB, the rest is clamped to [0,
// 1].
float sanitiseVUReferencePreference(float stored);

// The meter's decibel text for a normalised value (full scale is a linear level of 1.485, about +3.4 VU).
void formatMeterValue(char* buffer, int32_t maxLength, float normalised);

} // namespace VelmoranMC
