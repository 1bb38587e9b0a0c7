#pragma once

#include <cstdint>

// A continuous parameter's value in the unit its display shows ("plain"), for hosts whose controls
// show and automate such values (LV2 control ports). Stepped parameters have none: hosts show
// their step indices. The effect itself keeps storing normalised values.
struct TQPlainRange {
    enum class Scale : int32_t {
        kLinear,   // plain = minimum + (maximum - minimum) x normalised
        kDecibels, // plain = 20 log10(normalised); at or below `minimum` (the floor) it is 0
    };
    Scale scale = Scale::kLinear;
    double minimum = 0.0;
    double maximum = 1.0;
    // A hint for the host's control: the unit is best shown on a logarithmic scale.
    bool logarithmic = false;

    // Both clamp into the range; NaN reads as the bottom of the range.
    double toPlain(double normalised) const;
    double toNormalised(double plain) const;
};

// Offered beside TQEffectInterface by an effect that can tell its plain ranges; adapters find it
// with a cross-cast. Any thread; never blocks.
class TQPlainValueInterface {
public:
    // False for a stepped parameter, an index out of range, or a parameter shown without a unit.
    virtual bool getParameterPlainRange(int32_t index, TQPlainRange& range) = 0;

protected:
    ~TQPlainValueInterface() = default;
};
