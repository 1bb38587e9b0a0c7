/*
 * Turns command-line preset and PARAM=VALUE text into checked settings and then loads them into a
 * unit. resolveSettings does all lookup and validation first, fetching the factory presets through
 * UnitHost and matching them with findFactoryPreset, so a bad name or value fails before the unit
 * changes. applySettings then loads the state file, the preset and each setting in that order, so
 * later steps override earlier ones. Unknown preset names get up to three suggestions, ranked by
 * edit distance over folded names.
 */
#include "tools/velmoranmc/UnitSettings.h"

#include "tools/velmoranmc/PresetFiles.h"
#include "tools/velmoranmc/TextFolding.h"

#include <algorithm>

namespace velmoranmc {
namespace {} // namespace

std::optional<size_t> findParameter(const std::vector<ParameterDescription>& parameters,
                                    const char* identifier, const char* name) {
    // Identifiers are tried over the whole list before any name, so an exact identifier wins even
    // when an earlier parameter's folded name would also match.
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].identifier == identifier) return i;
    for (size_t i = 0; i < parameters.size(); ++i)
        if (foldedName(parameters[i].name) == foldedName(name)) return i;
    return std::nullopt;
}

namespace {

// Edits (insert, delete, replace) between two folded names, for suggestions.
size_t editDistance(const std::string& a, const std::string& b) {
    // Only one row of the edit table is kept: row[j] is the distance from the first i characters
    // of a to the first j of b, and diagonal holds the previous row's row[j-1] before it is
    // overwritten. Example: "bus" against "buss" ends with row[4] = 1, one insertion.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::string suggestPresets(const std::vector<FactoryPreset>& presets, const std::string& text) {
    const std::string wanted = foldedName(text);
    std::vector<std::pair<size_t, std::string>> near;
    for (const FactoryPreset& preset : presets) {
        const std::string name = foldedName(preset.name);
        const size_t distance = editDistance(wanted, name);
        // A name is near when it contains the wanted text (only for three or more characters, so
        // "a" does not match everything) or is within max(2, length / 4) edits; a 12-character
        // query allows 3. Contained names get rank 0 so they sort first.
        const bool contains = wanted.size() >= 3 && name.find(wanted) != std::string::npos;
        if (contains || distance <= std::max<size_t>(2, wanted.size() / 4))
            near.emplace_back(contains ? 0 : distance, preset.name);
    }
    // Stable, so presets at equal distance keep their list order.
    std::stable_sort(near.begin(), near.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    std::string out;
    // At most three names are joined as "a", "b" or "c"; with two it is "a" or "b", since " or "
    // goes before the last entry shown.
    for (size_t i = 0; i < near.size() && i < 3; ++i)
        out += (i == 0 ? "" : (i + 1 == std::min<size_t>(near.size(), 3) ? " or " : ", ")) +
               ("\"" + near[i].second + "\"");
    return out;
}

} // namespace

bool findFactoryPreset(const std::vector<FactoryPreset>& presets, const std::string& text, FactoryPreset& out,
                       ToolError& error) {
    // Up to nine digits are read as a number, which always fits in a long; longer digit runs or
    // any other character fall through to name matching.
    bool digits = !text.empty() && text.size() <= 9;
    for (char c : text)
        digits = digits && c >= '0' && c <= '9';
    if (digits) {
        // Numbered from 1, as 'velmoranmc presets' and the preset files show them.
        const long number = std::stol(text);
        for (const FactoryPreset& preset : presets)
            if (preset.number + 1 == number) {
                out = preset;
                return true;
            }
        return error.set(kExitUsage, "there is no factory preset number " + text +
                                         "; numbers run from 1 to " + std::to_string(presets.size()) +
                                         " ('velmoranmc presets' lists them)");
    }
    for (const FactoryPreset& preset : presets)
        if (foldedName(preset.name) == foldedName(text)) {
            out = preset;
            return true;
        }
    const std::string suggestions = suggestPresets(presets, text);
    if (suggestions.empty())
        return error.set(kExitUsage, "unknown preset '" + text + "'; 'velmoranmc presets' lists them");
    return error.set(kExitUsage, "unknown preset '" + text + "'; did you mean " + suggestions +
                                     "? ('velmoranmc presets' lists them)");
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
    // The description is assigned, not appended, so a state file's text replaces the preset's in
    // the summary.
    if (request.stateFile) description = "state '" + *request.stateFile + "'";
    bool keyInNamed = false;
    const std::optional<size_t> keyIn = findParameter(parameters, "keyI", "Key In");
    for (const std::string& setting : request.settings) {
        // Without '=', find gives npos: substr(0, npos) is the whole text, and npos + 1 wraps to
        // 0, so the whole text is also passed as the value.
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
    // Key In is added only when a key file asks for it, no setting named it, and the unit has the
    // parameter. Its value is the index of the value string "In" (texts Out, In give 1), else the
    // parameter's maximum.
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
    // The state file goes first, the preset second, then every setting, so PARAM=VALUE settings
    // have the last word. A failure stops at once and leaves the earlier steps applied.
    if (request.stateFile && !loadStateFile(host, *request.stateFile, error)) return false;
    if (resolved.preset && !host.selectFactoryPreset(*resolved.preset, error)) return false;
    for (const ResolvedSetting& setting : resolved.settings)
        if (!host.setParameterValue(parameters[setting.parameter].id, setting.hostValue, error)) return false;
    return true;
}

} // namespace velmoranmc
