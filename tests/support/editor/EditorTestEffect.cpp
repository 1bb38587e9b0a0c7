/*
 * Implements a six-parameter test effect whose names, steps, defaults, display texts and parsing
 * are fixed tables keyed by index, plus a host double that logs each editor request as an
 * EditorHostCall. Display and parse are inverse mappings for the dB and percent parameters, so
 * text typed into an editor lands on the value it shows. The saved state is the raw parameter
 * floats, which lets undo tests round-trip them.
 */
#include "editor/EditorTestEffect.h"

#include <cstdlib>
#include <cstring>

#include "framework/effect/TQText.h"

namespace {
const char* const kNames[] = {"Gain", "Range", "Mix", "Power", "Depth", "Width"};
const char* const kRangeTexts[] = {"Low", "Mid", "High"};
} // namespace

EditorTestEffect::EditorTestEffect() : TQEffectBase(6, 4) {}

int32_t EditorTestEffect::getParameterSteps(int32_t index) {
    // Parameter 1 has three steps and parameter 3 two; every other index, valid or not, counts as
    // continuous (1).
    return index == 1 ? 3 : index == 3 ? 2 : 1;
}

float EditorTestEffect::getParameterDefault(int32_t index) {
    return index == 0 ? 0.5f : index == 2 ? 0.25f : 0.0f;
}

void EditorTestEffect::getParameterName(int32_t index, char* buffer, int32_t maxLength) {
    // An index outside 0..5 gets an empty name rather than reading past the table.
    TQAbbreviate(buffer, index >= 0 && index < 6 ? kNames[index] : "", 0, maxLength);
}

bool EditorTestEffect::getParameterDisplayForValue(int32_t index, char* buffer, int32_t maxLength,
                                                   float value) {
    char text[32];
    switch (index) {
    case 0:
        // Maps 0..1 linearly onto -24..+24 dB: 0.5 shows 0.0 and 0.75 shows 12.0.
        formatText(text, sizeof text, "%.1f", -24.0 + 48.0 * static_cast<double>(value));
        break;
    case 1:
        // The step index from valueToStep selects one of the three texts.
        formatText(text, sizeof text, "%s", kRangeTexts[valueToStep(1, value)]);
        break;
    case 2:
        formatText(text, sizeof text, "%.0f", 100.0 * static_cast<double>(value));
        break;
    case 3:
        formatText(text, sizeof text, "%s", value >= 0.5f ? "On" : "Off");
        break;
    default:
        formatText(text, sizeof text, "%.2f", static_cast<double>(value));
        break;
    }
    // The text is built in a 32-byte scratch buffer first, then shortened to the caller's length.
    TQAbbreviate(buffer, text, 0, maxLength);
    return true;
}

void EditorTestEffect::getParameterUnit(int32_t index, char* buffer, int32_t maxLength) {
    TQAbbreviate(buffer, index == 0 ? "dB" : index == 2 ? "%" : "", 0, maxLength);
}

float EditorTestEffect::parseParameterText(int32_t index, const char* text) {
    if (text == nullptr) return -1.0f;
    char* end = nullptr;
    const double number = std::strtod(text, &end);
    // When strtod consumed nothing, -1 marks the text as unparsable; trailing text such as a unit
    // is ignored, so "12 dB" reads as 12.
    if (end == text) return -1.0f;
    // Inverse of the dB display: 12 gives (12 + 24) / 48 = 0.75; results are not clamped, so 48
    // gives 1.5.
    if (index == 0) return static_cast<float>((number + 24.0) / 48.0);
    if (index == 2) return static_cast<float>(number / 100.0);
    return static_cast<float>(number);
}

float EditorTestEffect::getOutputValue(int32_t index) {
    return index >= 0 && index < 2 ? outputs[index] : 0.0f;
}

void EditorTestEffect::getOutputDisplayWithUnit(int32_t index, char* buffer, int32_t maxLength) {
    char text[32];
    formatText(text, sizeof text, "%.2f VU", static_cast<double>(getOutputValue(index)));
    TQAbbreviate(buffer, text, 0, maxLength);
}

int32_t EditorTestEffect::getLightState(int32_t index) {
    return index >= 0 && index < 2 ? lights[index] : 0;
}

std::vector<std::string> RecordingEditorHost::sequence() const {
    std::vector<std::string> out;
    for (const EditorHostCall& call : calls)
        out.push_back(call.what + " " + std::to_string(call.index));
    return out;
}

int32_t RecordingEditorHost::count(const std::string& what) const {
    int32_t n = 0;
    for (const EditorHostCall& call : calls)
        n += call.what == what;
    return n;
}

bool RecordingEditorHost::GetHostName(char* buffer, int32_t length) {
    return TQAbbreviate(buffer, hostName.c_str(), 0, length) >= 0;
}

void RecordingEditorHost::AutomateParameter(int32_t index, float value) {
    calls.push_back({"automate", index, value});
    // With no effect attached, the call is only recorded.
    if (effect_) effect_->setParameter(index, value, true);
}

bool RecordingEditorHost::ResizeEditor(int32_t width, int32_t height) {
    // The width goes into the index field and the height into the float value field.
    calls.push_back({"resize", width, static_cast<float>(height)});
    resizeWidth = width;
    resizeHeight = height;
    return true;
}

bool RecordingEditorHost::ContextClick(double, double, int32_t buttons) {
    calls.push_back({"contextClick", buttons, 0});
    // Answers takeContextClicks, so each test chooses whether the host claims the click.
    return takeContextClicks;
}

int32_t EditorTestEffect::saveState(uint8_t* buffer, int32_t size) {
    // Four bytes per parameter, so 6 parameters need 24 bytes; a null buffer asks only for this
    // size, and a short buffer gets 0 with nothing written.
    const int32_t needed = getNumParameters() * static_cast<int32_t>(sizeof(float));
    if (buffer == nullptr) return needed;
    if (size < needed) return 0;
    for (int32_t i = 0; i < getNumParameters(); ++i) {
        const float value = getParameter(i);
        // Copied in native byte order; memcpy avoids an unaligned float store.
        std::memcpy(buffer + i * sizeof(float), &value, sizeof value);
    }
    return needed;
}

int32_t EditorTestEffect::loadState(const uint8_t* data, int32_t size) {
    const int32_t needed = getNumParameters() * static_cast<int32_t>(sizeof(float));
    // Nothing is changed unless the whole state is present.
    if (data == nullptr || size < needed) return 0;
    for (int32_t i = 0; i < getNumParameters(); ++i) {
        float value;
        std::memcpy(&value, data + i * sizeof(float), sizeof value);
        // Applied with false, whereas host automation passes true.
        setParameter(i, value, false);
    }
    return needed;
}
