/*
 * Implements three listing commands that each open the unit through UnitHost and print to standard
 * output. runParams resolves and applies the requested settings before printing, so the current
 * column shows values after them. runPresets prints the factory preset names. runInfo prints the
 * registration codes, bundle, searched folders, channel configurations, parameter and meter
 * counts, then a longer report. Any open or settings failure returns false with the error set; in
 * runInfo a failed parameter or preset query only drops its line.
 */
#include "tools/velmoranmc/ListCommands.h"

#include <cstdio>

#include "tools/velmoranmc/InfoReport.h"
#include "tools/velmoranmc/UnitHost.h"

namespace velmoranmc {
namespace {

// Renders a four-character code from its most significant byte down, replacing any byte outside
// printable ASCII with '?' so no control bytes reach the terminal.
std::string codeText(OSType code) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((code >> shift) & 0xFF);
        text.push_back(c >= 0x20 && c <= 0x7E ? c : '?');
    }
    return text;
}

// Splits a packed version into its top 16 bits and then two 8-bit fields: 0x00010203 prints as
// 1.2.3.
std::string versionText(uint32_t version) {
    return std::to_string(version >> 16) + "." + std::to_string((version >> 8) & 0xFF) + "." +
           std::to_string(version & 0xFF);
}

} // namespace

bool runParams(const std::optional<std::string>& componentsFolder, const SettingsRequest& settings,
               ToolError& error) {
    UnitHost host;
    if (!host.open(componentsFolder, error)) return false;
    std::vector<ParameterDescription> parameters;
    if (!host.describeParameters(parameters, error)) return false;
    ResolvedSettings resolved;
    if (!resolveSettings(host, parameters, settings, resolved, error)) return false;
    if (!applySettings(host, parameters, settings, resolved, error)) return false;

    std::printf("%5s  %-4s  %-22s  %-5s  %-10s  %-10s  %s\n", "index", "id", "name", "steps", "default",
                "current", "values");
    for (const ParameterDescription& parameter : parameters) {
        // Meters are read-only and show "meter"; two or more steps marks a stepped parameter, and
        // anything else is continuous ("cont").
        const std::string steps =
            parameter.meter ? "meter" : (parameter.steps >= 2 ? std::to_string(parameter.steps) : "cont");
        const std::string defaultText =
            parameter.meter ? "-" : host.displayText(parameter.id, parameter.defaultValue);
        const std::string current = host.displayText(parameter.id, host.parameterValue(parameter.id));
        // Stepped parameters list their value texts; continuous ones get a range built from the
        // host's texts for that parameter.
        const std::string values = parameter.meter        ? "read-only"
                                   : parameter.steps >= 2 ? describeValueTexts(parameter.valueTexts)
                                                          : describeRange(host.valueTexts(parameter.id));
        std::printf("%5u  %-4s  %-22s  %-5s  %-10s  %-10s  %s\n", parameter.id,
                    parameter.identifier.empty() ? "-" : parameter.identifier.c_str(), parameter.name.c_str(),
                    steps.c_str(), defaultText.c_str(), current.c_str(), values.c_str());
    }
    return true;
}

bool runPresets(const std::optional<std::string>& componentsFolder, ToolError& error) {
    UnitHost host;
    if (!host.open(componentsFolder, error)) return false;
    std::vector<FactoryPreset> presets;
    if (!host.factoryPresets(presets, error)) return false;
    for (const FactoryPreset& preset : presets)
        std::printf("%3d  %s\n", preset.number + 1, preset.name.c_str()); // as the preset files number them
    return true;
}

bool runInfo(const std::optional<std::string>& componentsFolder, ToolError& error) {
    UnitHost host;
    if (!host.open(componentsFolder, error)) return false;
    const AudioComponentDescription& description = host.description();
    std::printf("Component: %s\n", host.componentName().c_str());
    std::printf("Registration: type %s, subtype %s, manufacturer %s, version %s\n",
                codeText(description.componentType).c_str(), codeText(description.componentSubType).c_str(),
                codeText(description.componentManufacturer).c_str(),
                versionText(host.componentVersion()).c_str());
    std::printf("Bundle: %s\n", host.componentPath().empty() ? "-" : host.componentPath().c_str());
    std::printf("Searched: %s\n", host.searchedFolders().c_str());
    std::string channels;
    for (const AUChannelInfo& pair : host.supportedChannels()) {
        if (!channels.empty()) channels += ", ";
        channels += std::to_string(pair.inChannels) + " in/" + std::to_string(pair.outChannels) + " out";
    }
    std::printf("Channels: %s\n", channels.empty() ? "not stated" : channels.c_str());
    std::vector<ParameterDescription> parameters;
    // If parameters cannot be described, only this line is skipped; runInfo still returns true.
    if (host.describeParameters(parameters, error)) {
        size_t meters = 0;
        for (const ParameterDescription& parameter : parameters)
            meters += parameter.meter ? 1 : 0;
        // Meters are counted separately, so the Parameters figure counts only the adjustable ones.
        std::printf("Parameters: %zu, meters: %zu\n", parameters.size() - meters, meters);
    }
    std::vector<FactoryPreset> presets;
    // A preset failure goes into a throwaway error, so it never reaches the caller's error.
    ToolError ignored;
    if (host.factoryPresets(presets, ignored)) std::printf("Factory presets: %zu\n", presets.size());
    std::printf("\n%s\n", pluginInfoReport(host).c_str());
    return true;
}

} // namespace velmoranmc
