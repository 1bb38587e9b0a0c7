#include "tools/velmoranmc/UnitSettings.h"

#include "tools/velmoranmc/PresetFiles.h"

namespace velmoranmc {
namespace {

std::string folded(const std::string& text) {
    std::string out;
    bool blank = false;
    for (char c : text) {
        if (c == ' ' || c == '\t') {
            blank = !out.empty();
            continue;
        }
        if (blank) out.push_back(' ');
        blank = false;
        out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    return out;
}

} // namespace

std::optional<size_t> findParameter(const std::vector<ParameterDescription>& parameters,
                                    const char* identifier, const char* name) {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].identifier == identifier) return i;
    for (size_t i = 0; i < parameters.size(); ++i)
        if (folded(parameters[i].name) == folded(name)) return i;
    return std::nullopt;
}

bool findFactoryPreset(const std::vector<FactoryPreset>& presets, const std::string& text, FactoryPreset& out,
                       ToolError& error) {
    bool digits = !text.empty() && text.size() <= 9;
    for (char c : text)
        digits = digits && c >= '0' && c <= '9';
    if (digits) {
        const long number = std::stol(text);
        for (const FactoryPreset& preset : presets)
            if (preset.number == number) {
                out = preset;
                return true;
            }
        return error.set(kExitUsage,
                         "there is no factory preset number " + text + "; numbers run from " +
                             (presets.empty() ? std::string("-") : std::to_string(presets.front().number)) +
                             " to " +
                             (presets.empty() ? std::string("-") : std::to_string(presets.back().number)));
    }
    for (const FactoryPreset& preset : presets)
        if (folded(preset.name) == folded(text)) {
            out = preset;
            return true;
        }
    return error.set(kExitUsage, "unknown preset '" + text + "'; 'velmoranmc presets' lists them");
}

bool resolveSettings(UnitHost& host, const std::vector<ParameterDescription>& parameters,
                     const SettingsRequest& request, ResolvedSettings& out, ToolError& error) {
    out = ResolvedSettings{};
    std::string description;
    if (request.preset) {
        std::vector<FactoryPreset> presets;
        if (!host.factoryPresets(presets, error)) return false;
        FactoryPreset preset;
        if (!findFactoryPreset(presets, *request.preset, preset, error)) return false;
        out.preset = preset;
        description = "preset \"" + preset.name + "\"";
    }
    if (request.stateFile) description = "state '" + *request.stateFile + "'";
    bool keyInNamed = false;
    const std::optional<size_t> keyIn = findParameter(parameters, "keyI", "Key In");
    for (const std::string& setting : request.settings) {
        const size_t equals = setting.find('=');
        ResolvedSetting resolved;
        if (!resolveParameter(parameters, setting.substr(0, equals), resolved.parameter, error)) return false;
        const ParameterDescription& parameter = parameters[resolved.parameter];
        if (!resolveValue(parameter, setting.substr(equals + 1), host.valueTexts(parameter.id),
                          resolved.hostValue, error))
            return false;
        keyInNamed = keyInNamed || (keyIn && *keyIn == resolved.parameter);
        out.settings.push_back(resolved);
        if (!description.empty()) description += "; ";
        description += (parameter.identifier.empty() ? parameter.name : parameter.identifier) + " = " +
                       host.displayText(parameter.id, resolved.hostValue);
    }
    if (request.switchKeyInOn && !keyInNamed && keyIn) {
        const ParameterDescription& parameter = parameters[*keyIn];
        ResolvedSetting on{*keyIn, parameter.maxValue};
        for (size_t k = 0; k < parameter.valueTexts.size(); ++k)
            if (parameter.valueTexts[k] == "In") on.hostValue = static_cast<float>(k);
        out.settings.push_back(on);
        if (!description.empty()) description += "; ";
        description += parameter.name + " switched on for the key file";
    }
    out.description = description.empty() ? "defaults" : description;
    return true;
}

bool applySettings(UnitHost& host, const std::vector<ParameterDescription>& parameters,
                   const SettingsRequest& request, const ResolvedSettings& resolved, ToolError& error) {
    if (request.stateFile && !loadStateFile(host, *request.stateFile, error)) return false;
    if (resolved.preset && !host.selectFactoryPreset(*resolved.preset, error)) return false;
    for (const ResolvedSetting& setting : resolved.settings)
        if (!host.setParameterValue(parameters[setting.parameter].id, setting.hostValue, error)) return false;
    return true;
}

} // namespace velmoranmc
