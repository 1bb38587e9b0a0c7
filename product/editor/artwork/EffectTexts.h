#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class VelmoranMCImpl;

// Names and value texts as the effect itself writes them, so the printed legends follow the parameter
// table.
namespace VelmoranMC::PanelArt {

class EffectTexts {
public:
    EffectTexts();
    ~EffectTexts();
    EffectTexts(const EffectTexts&) = delete;
    EffectTexts& operator=(const EffectTexts&) = delete;

    int32_t steps(int32_t parameter) const;
    float defaultValue(int32_t parameter) const;
    // The value text (without unit) of step `step`, at most maxLength characters.
    std::string stepText(int32_t parameter, int32_t step, int32_t maxLength = 63) const;
    std::vector<std::string> stepTexts(int32_t parameter) const;
    // The longest name of at most maxLength characters, without a channel set's digit.
    std::string name(int32_t parameter, int32_t maxLength = 63) const;
    // A channel control's name without the stage word it shares with its neighbours ("Threshold").
    std::string controlTitle(int32_t parameter, int32_t maxLength = 63) const;
    // The stage a channel control belongs to, the first word of its long name ("Optical").
    std::string stageName(int32_t parameter) const;

private:
    std::unique_ptr<VelmoranMCImpl> effect_;
};

// Texts that all end in the same unit ("0.1 ms" ... "30 ms") lose it; the unit is returned once.
// Texts without that unit ("Dual") stay as they are.
struct UnitSplit {
    std::vector<std::string> values;
    std::string unit;
};
UnitSplit splitCommonUnit(const std::vector<std::string>& texts);

} // namespace VelmoranMC::PanelArt
