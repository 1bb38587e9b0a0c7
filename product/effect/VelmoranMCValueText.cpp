/*
 * Turns a parameter table row's normalised value into display text, reports the plain range a
 * continuous row's text spans, reads typed decibel text back as a normalised VU reference level,
 * and formats meter readings. Values pass through clampUnit before any scaling, so NaN reads as 0
 * and the rest lies in [0, 1]. All decibel output goes through one writer that switches to "-oo"
 * at or below a linear level of 1e-6. That threshold is why the decibel plain range bottoms out at
 * -120. The formatters return without writing when the buffer is null or maxLength is negative.
 */
#include "product/effect/VelmoranMCValueText.h"

#include <cmath>
#include <cstring>

#include "framework/effect/TQText.h"

namespace VelmoranMC {

namespace {

// Below this a level has no meaningful decibel value and is shown as minus infinity.
constexpr double kSilentLevel = 1e-6;
// 20 · log10(1e-6) = -120, so the range floor that plainRangeOf reports and the "-oo" threshold in
// writeDecibels agree.
constexpr double kSilentDecibels = -120.0; // the same level in decibels
// The sidechain high-pass sweeps linearly between these.
constexpr double kLowestSidechainHertz = 20.0;
// The mapping is linear: a normalised 0.5 reads as 20 + 646 · 0.5 = 343 Hz.
constexpr double kHighestSidechainHertz = 666.0;
// The meter's normalised full scale as a linear level (about +3.4 VU).
constexpr double kMeterFullScale = 1.485;

// NaN is caught first because both comparisons below are false for it and would pass it through
// unchanged; infinities fall to the nearest end.
double clampUnit(double value) {
    if (std::isnan(value)) return 0.0;
    return value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
}

void writeDecibels(char* buffer, int32_t maxLength, double level, bool showPlus, int32_t decimals) {
    if (!(level > kSilentLevel))
        TQAbbreviate(buffer, "-oo", 0, maxLength);
    else
        TQFormatNumber(buffer, maxLength, showPlus, decimals, 20.0 * std::log10(level));
}

} // namespace

// The list entry is chosen for maxLength - 1 characters so the digit always fits. The blank goes
// in only when at least two places remain. With maxLength 7, a 5-character entry gives "O Thr 2",
// and a 6-character entry gives the digit directly after it.
void formatNumberedName(char* buffer, int32_t maxLength, const char* names, char digit) {
    if (buffer == nullptr || maxLength < 0) return;
    buffer[0] = 0;
    // With no room for any character, only the terminator written above remains.
    if (maxLength == 0) return;
    TQAbbreviate(buffer, names, '\n', maxLength - 1);
    int32_t length = static_cast<int32_t>(std::strlen(buffer));
    if (maxLength >= length + 2) buffer[length++] = ' ';
    if (length < maxLength) buffer[length++] = digit;
    buffer[length] = 0;
}

// The row's text kind picks the text. List and step-number rows use the step; the others use the
// clamped value. A list row without texts, or with a step outside [0, steps), leaves the buffer
// empty.
void formatParameterValue(const ParameterInfo& info, int32_t step, float value, char* buffer,
                          int32_t maxLength) {
    if (buffer == nullptr || maxLength < 0) return;
    buffer[0] = 0;
    const double x = clampUnit(value);
    switch (info.text) {
    case ValueText::kList:
        if (info.valueTexts != nullptr && step >= 0 && step < info.steps)
            TQAbbreviate(buffer, info.valueTexts[step], '\n', maxLength);
        break;
    case ValueText::kStepNumber:
        // Steps count from 1 in the text, so step 0 shows "1".
        TQFormatNumber(buffer, maxLength, false, 0, static_cast<double>(step) + 1.0);
        break;
    case ValueText::kPercent:
        TQFormatNumber(buffer, maxLength, false, 0, 100.0 * x);
        break;
    case ValueText::kFrequency: {
        double hertz = kLowestSidechainHertz + (kHighestSidechainHertz - kLowestSidechainHertz) * x;
        // The value is already in [0, 1], so this keeps the hertz text inside the same bounds
        // plainRangeOf reports.
        hertz = hertz < kLowestSidechainHertz
                    ? kLowestSidechainHertz
                    : (hertz > kHighestSidechainHertz ? kHighestSidechainHertz : hertz);
        TQFormatNumber(buffer, maxLength, false, 0, hertz);
        break;
    }
    case ValueText::kDecibels:
        // The clamped value is taken directly as a linear level: 0.5 shows about -6.0 with one
        // decimal, and 1.0 gives 0, the top of the decibel range.
        writeDecibels(buffer, maxLength, x, true, 1);
        break;
    }
}

// The range starts default-constructed, so fields a case leaves unset keep their defaults, and
// stepped rows return false with that default range.
bool plainRangeOf(const ParameterInfo& info, TQPlainRange& range) {
    range = TQPlainRange();
    switch (info.text) {
    case ValueText::kPercent:
        range.maximum = 100.0;
        return true;
    case ValueText::kFrequency:
        range.minimum = kLowestSidechainHertz;
        range.maximum = kHighestSidechainHertz;
        range.logarithmic = true;
        return true;
    case ValueText::kDecibels:
        // The floor is where the text turns to minus infinity.
        range.scale = TQPlainRange::Scale::kDecibels;
        range.minimum = kSilentDecibels;
        range.maximum = 0.0;
        return true;
    case ValueText::kList:
    case ValueText::kStepNumber:
        break;
    }
    return false;
}

// Reads loosely: a '-' anywhere makes the number negative, every digit is appended, a '.' or ','
// starts counting decimals, and other characters such as "dB" or '+' are skipped. "-14,5" gives
// 145 over 10, so -14.5 dB, and 10^(-14.5/20) ≈ 0.188. Text with no digits and no "-oo" reads as 0
// dB, which is 1.
float parseVUReferenceText(const char* text) {
    if (text == nullptr) return -1.0f;
    bool negative = false;
    bool digits = false;
    double number = 0.0;
    // Stays 0 until a separator sets it to 1, and 0 · 10 stays 0, so digits before the separator
    // never count as decimals. A second separator resets it, so "1.2.3" reads as 12.3.
    double divisor = 0.0;
    for (const char* c = text; *c != 0; ++c) {
        if (*c == '-') {
            negative = true;
        } else if (*c >= '0' && *c <= '9') {
            digits = true;
            number = 10.0 * number + (*c - '0');
            divisor *= 10.0;
        } else if (*c == '.' || *c == ',') {
            divisor = 1.0;
        }
    }
    // The text shown for the bottom of the range ("-oo dB") reads back as the bottom, not as 0 dB.
    if (negative && !digits && std::strstr(text, "oo") != nullptr) return 0.0f;
    // A divisor of 0 (no separator) or 1 (separator with no digits after it) both divide by 1.
    double decibels = number / (divisor > 1.0 ? divisor : 1.0);
    if (negative) decibels = -decibels;
    // Runs of digits too long for a double give no usable level.
    if (!std::isfinite(decibels)) return -1.0f;
    // Levels above 0 dB clamp to 1, so "+3" reads as 1.
    return static_cast<float>(clampUnit(std::pow(10.0, decibels / 20.0)));
}

// NaN and both infinities give the default; finite values are clamped, so a stored -0.5 becomes 0.
float sanitiseVUReferencePreference(float stored) {
    if (!std::isfinite(stored)) return kDefaultVUReferenceLevel;
    return static_cast<float>(clampUnit(stored));
}

// The value is scaled but not clamped: 1.0 becomes 1.485, about +3.43 dB with two decimals and no
// forced sign, and values above 1 read above full scale.
void formatMeterValue(char* buffer, int32_t maxLength, float normalised) {
    if (buffer == nullptr || maxLength < 0) return;
    writeDecibels(buffer, maxLength, static_cast<double>(normalised) * kMeterFullScale, false, 2);
}

} // namespace VelmoranMC
