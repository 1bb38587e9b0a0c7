/*
 * EffectTexts keeps its own VelmoranMCImpl instance and reads parameter names, step counts,
 * defaults and display texts from it for the artwork. For channel parameters it drops the trailing
 * set digit from names, takes a stage's name from the first word of that stage's bypass name, and
 * strips that stage prefix from control titles. splitCommonUnit pulls a shared trailing unit out
 * of a list of display texts.
 */
#include "product/editor/artwork/EffectTexts.h"

#include <algorithm>
#include <map>

#include "product/effect/VelmoranMCImpl.h"

namespace VelmoranMC::PanelArt {

namespace {

bool isChannelControl(int32_t parameter) {
    return parameter >= kFirstSetIndex && parameter < kFirstSetIndex + kNumSets * kControlsPerSet;
}

std::string firstWord(const std::string& text) {
    // Without a blank, find gives npos and the whole text is returned.
    return text.substr(0, text.find(' '));
}

} // namespace

EffectTexts::EffectTexts() : effect_(std::make_unique<VelmoranMCImpl>()) {}

EffectTexts::~EffectTexts() = default;

int32_t EffectTexts::steps(int32_t parameter) const {
    return effect_->getParameterSteps(parameter);
}

float EffectTexts::defaultValue(int32_t parameter) const {
    return effect_->getParameterDefault(parameter);
}

std::string EffectTexts::stepText(int32_t parameter, int32_t step, int32_t maxLength) const {
    const int32_t count = steps(parameter);
    // A step maps to step / (count - 1); three steps give 0, 0.5 and 1. A parameter with one step
    // or none reads at 0.
    const float value = count > 1 ? static_cast<float>(step) / static_cast<float>(count - 1) : 0.0f;
    char text[64] = {};
    // The length is capped at 63 so the 64-byte buffer keeps its terminator.
    effect_->getParameterDisplayForValue(parameter, text, std::min<int32_t>(maxLength, 63), value);
    return text;
}

std::vector<std::string> EffectTexts::stepTexts(int32_t parameter) const {
    std::vector<std::string> texts;
    for (int32_t step = 0; step < steps(parameter); ++step)
        texts.push_back(stepText(parameter, step));
    return texts;
}

std::string EffectTexts::name(int32_t parameter, int32_t maxLength) const {
    char text[80] = {};
    if (!isChannelControl(parameter)) {
        effect_->getParameterName(parameter, text, std::min<int32_t>(maxLength, 63));
        return text;
    }
    // The set digit (and a blank) follow the chosen entry; both are dropped.
    effect_->getParameterName(parameter, text, std::min<int32_t>(maxLength, 63) + 1);
    std::string named = text;
    while (!named.empty() && (named.back() == '1' || named.back() == '2' || named.back() == ' '))
        named.pop_back();
    return named;
}

std::string EffectTexts::controlTitle(int32_t parameter, int32_t maxLength) const {
    std::string title = name(parameter, maxLength);
    const std::string stage = stageName(parameter);
    // Only a stage name followed by a blank is removed. Example: "A B" with stage "A" becomes "B",
    // while a title equal to the stage name stays whole.
    if (title.size() > stage.size() && title.compare(0, stage.size() + 1, stage + " ") == 0)
        title.erase(0, stage.size() + 1);
    return title;
}

std::string EffectTexts::stageName(int32_t parameter) const {
    if (!isChannelControl(parameter)) return {};
    const int32_t position = (parameter - kFirstSetIndex) % kControlsPerSet;
    const int32_t set = (parameter - kFirstSetIndex) / kControlsPerSet;
    // Positions before kDiscreteBypass belong to the optical stage and the rest to the discrete
    // stage, within the same set.
    const int32_t stageBypass =
        channelParameter(set, position < kDiscreteBypass ? kOpticalBypass : kDiscreteBypass);
    return firstWord(name(stageBypass));
}

UnitSplit splitCommonUnit(const std::vector<std::string>& texts) {
    std::map<std::string, int> unitCounts;
    for (const std::string& text : texts) {
        const size_t blank = text.rfind(' ');
        if (blank != std::string::npos) ++unitCounts[text.substr(blank + 1)];
    }
    UnitSplit split{texts, {}};
    for (const auto& [unit, count] : unitCounts)
        if (2 * count > static_cast<int>(texts.size())) split.unit = unit;
    if (split.unit.empty()) return split;
    const std::string suffix = " " + split.unit;
    for (std::string& text : split.values)
        if (text.size() > suffix.size() && text.ends_with(suffix)) text.erase(text.size() - suffix.size());
    return split;
}

} // namespace VelmoranMC::PanelArt
