/*
 * Finds the output level ceiling that the level checks use, and sets or reads parameters by
 * identifier. measureModelCeiling opens one instance for each transformer value 0, 1 and 2. For
 * both suffixes 1 and 2 it sets OGn and DGn to their top and OTh and DTh to their bottom. It
 * renders the input, keeps the largest finite peak, and returns twice that peak as the ceiling.
 */
#include "tools/velmoranmc/ValidationLevels.h"

namespace velmoranmc {
namespace {

// Linear search by identifier; a null result when nothing matches is passed on by both public
// helpers.
const ParameterDescription* findByIdentifier(const ValidationUnit& unit, const char* identifier) {
    for (const ParameterDescription& parameter : unit.parameters())
        if (parameter.identifier == identifier) return &parameter;
    return nullptr;
}

} // namespace

bool setByIdentifier(ValidationUnit& unit, const char* identifier, float hostValue) {
    const ParameterDescription* parameter = findByIdentifier(unit, identifier);
    ToolError ignored;
    // Host errors are discarded; only the boolean result reports failure.
    return parameter != nullptr && unit.host().setParameterValue(parameter->id, hostValue, ignored);
}

std::optional<float> bound(const ValidationUnit& unit, const char* identifier, bool top) {
    const ParameterDescription* parameter = findByIdentifier(unit, identifier);
    if (parameter == nullptr) return std::nullopt;
    return top ? parameter->maxValue : parameter->minValue;
}

bool measureModelCeiling(const ValidationContext& context, const Signal& input, const UnitLayout& layout,
                         ModelCeiling& out, ToolError& error) {
    out = {};
    for (int transformer = 0; transformer < 3; ++transformer) {
        ValidationUnit unit;
        if (!unit.open(context.componentsFolder, layout, error)) return false;
        for (const char* set : {"1", "2"}) {
            const std::string s = set;
            for (const char* top : {"OGn", "DGn"})
                setByIdentifier(unit, (top + s).c_str(), bound(unit, (top + s).c_str(), true).value_or(0));
            for (const char* bottom : {"OTh", "DTh"})
                setByIdentifier(unit, (bottom + s).c_str(),
                                bound(unit, (bottom + s).c_str(), false).value_or(0));
            // Tra1 and Tra2 both take the loop's transformer value, 0, 1 or 2.
            setByIdentifier(unit, ("Tra" + s).c_str(), static_cast<float>(transformer));
        }
        Signal output;
        if (!unit.renderAll(
                input, nullptr, output, [&] { return layout.maxFrames; }, error))
            return false;
        // takeCensus counts only normal samples and zeros towards the peak.
        out.loudestPeak = std::max(out.loudestPeak, takeCensus(output).peak);
    }
    // Doubling is +6 dB: a loudest peak of 0.4 gives a ceiling of 0.8.
    out.ceiling = 2.0f * out.loudestPeak;
    return true;
}

} // namespace velmoranmc
