#include "product/effect/VelmoranMCValueText.h"

#include <cmath>
#include <cstring>

#include "framework/effect/TQText.h"

namespace VelmoranMC {

namespace {

// Below this a level has no meaningful decibel value and is shown as minus infinity.
constexpr double kSilentLevel = 1e-6;
// The meter's normalised full scale as a linear level (about +3.4 VU).
constexpr double kMeterFullScale = 1.485;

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

void formatNumberedName(char* buffer, int32_t maxLength, const char* names, char digit) {
    if (buffer == nullptr || maxLength < 0) return;
    buffer[0] = 0;
    if (maxLength == 0) return;
    TQAbbreviate(buffer, names, '\n', maxLength - 1);
    int32_t length = static_cast<int32_t>(std::strlen(buffer));
    if (maxLength >= length + 2) buffer[length++] = ' ';
    if (length < maxLength) buffer[length++] = digit;
    buffer[length] = 0;
}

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
        TQFormatNumber(buffer, maxLength, false, 0, static_cast<double>(step) + 1.0);
        break;
    case ValueText::kPercent:
        TQFormatNumber(buffer, maxLength, false, 0, 100.0 * x);
        break;
    case ValueText::kFrequency: {
        double hertz = 20.0 + 646.0 * x;
        hertz = hertz < 20.0 ? 20.0 : (hertz > 666.0 ? 666.0 : hertz);
        TQFormatNumber(buffer, maxLength, false, 0, hertz);
        break;
    }
    case ValueText::kDecibels:
        writeDecibels(buffer, maxLength, x, true, 1);
        break;
    }
}

float parseVUReferenceText(const char* text) {
    if (text == nullptr) return -1.0f;
    bool negative = false;
    bool digits = false;
    double number = 0.0;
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
    double decibels = number / (divisor > 1.0 ? divisor : 1.0);
    if (negative) decibels = -decibels;
    // Runs of digits too long for a double give no usable level.
    if (!std::isfinite(decibels)) return -1.0f;
    return static_cast<float>(clampUnit(std::pow(10.0, decibels / 20.0)));
}

float sanitiseVUReferencePreference(float stored) {
    if (!std::isfinite(stored)) return kDefaultVUReferenceLevel;
    return static_cast<float>(clampUnit(stored));
}

void formatMeterValue(char* buffer, int32_t maxLength, float normalised) {
    if (buffer == nullptr || maxLength < 0) return;
    writeDecibels(buffer, maxLength, static_cast<double>(normalised) * kMeterFullScale, false, 2);
}

} // namespace VelmoranMC
