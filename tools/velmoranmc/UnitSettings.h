#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/velmoranmc/ParameterModel.h"
#include "tools/velmoranmc/ToolError.h"
#include "tools/velmoranmc/UnitHost.h"

namespace velmoranmc {

// What the command line asks to load into the unit, in the order it is applied: a saved
// state or a factory preset, then each PARAM=VALUE.
struct SettingsRequest {
    std::optional<std::string> preset;
    std::optional<std::string> stateFile;
    std::vector<std::string> settings;
    bool switchKeyInOn = false; // a key file is given: turn Key In on unless a setting names it
};

struct ResolvedSetting {
    size_t parameter = 0; // position in the parameter list
    float hostValue = 0;
};

// Everything checked against the unit before anything changes in it.
struct ResolvedSettings {
    std::optional<FactoryPreset> preset;
    std::vector<ResolvedSetting> settings;
    // One line for the summary, e.g. 'preset "Buss Medium"; Discrete Ratio 1 (DRa1) = 4:1'.
    std::string description;
};

bool resolveSettings(UnitHost& host, const std::vector<ParameterDescription>& parameters,
                     const SettingsRequest& request, ResolvedSettings& out, ToolError& error);

bool applySettings(UnitHost& host, const std::vector<ParameterDescription>& parameters,
                   const SettingsRequest& request, const ResolvedSettings& resolved, ToolError& error);

// A factory preset given by its number or its name.
bool findFactoryPreset(const std::vector<FactoryPreset>& presets, const std::string& text, FactoryPreset& out,
                       ToolError& error);

// The parameter with this identifier, else with this name; nullopt when there is none.
std::optional<size_t> findParameter(const std::vector<ParameterDescription>& parameters,
                                    const char* identifier, const char* name);

} // namespace velmoranmc
