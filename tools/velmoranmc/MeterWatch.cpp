/*
 * Tracks the unit's meter parameters through a render and turns their extremes into report text.
 * watchMeters builds one MeterWatch per meter and reads the matching meter select's current step
 * to learn its source. observeMeters is called repeatedly during the render to keep each meter's
 * extreme, and meterResults then formats them. Only a meter whose source reads "Output" counts as
 * a level meter; every other meter is treated as a gain-reduction meter.
 */
#include "tools/velmoranmc/MeterWatch.h"

#include <algorithm>
#include <cstdio>

#include "tools/velmoranmc/UnitSettings.h"

namespace velmoranmc {

std::vector<MeterWatch> watchMeters(UnitHost& host, const std::vector<ParameterDescription>& parameters) {
    // Which source each meter shows decides whether its extreme is a gain reduction.
    std::vector<MeterWatch> meters;
    for (const ParameterDescription& parameter : parameters) {
        if (!parameter.meter) continue;
        MeterWatch watch;
        watch.meter = parameter;
        // Meters are numbered from 1 in the order they appear, counting meters only, to find
        // selectors such as Mtr1 or Meter Select 1.
        const std::string number = std::to_string(meters.size() + 1);
        const std::optional<size_t> select =
            findParameter(parameters, ("Mtr" + number).c_str(), ("Meter Select " + number).c_str());
        if (select) {
            const ParameterDescription& selector = parameters[*select];
            const float step = host.parameterValue(selector.id);
            // The selector's value is rounded to the nearest step, with negatives clamped to 0, so
            // 1.6 selects text 2. An index past the texts leaves the source empty.
            const size_t index = static_cast<size_t>(std::max(0.0f, step) + 0.5f);
            if (index < selector.valueTexts.size()) watch.source = selector.valueTexts[index];
        }
        watch.showsLevel = watch.source == "Output";
        meters.push_back(watch);
    }
    return meters;
}

void observeMeters(UnitHost& host, std::vector<MeterWatch>& meters) {
    for (MeterWatch& watch : meters) {
        const float value = host.parameterValue(watch.meter.id);
        // The first reading is always taken; after that, level meters keep the highest reading and
        // gain meters the lowest.
        if (!watch.seen || (watch.showsLevel ? value > watch.extreme : value < watch.extreme))
            watch.extreme = value;
        watch.seen = true;
    }
}

std::vector<MeterResult> meterResults(UnitHost& host, const std::vector<MeterWatch>& meters) {
    std::vector<MeterResult> results;
    for (const MeterWatch& watch : meters) {
        const std::string text =
            watch.seen ? host.displayText(watch.meter.id, watch.extreme) : std::string("-");
        MeterResult result;
        result.label = watch.source.empty() ? watch.meter.name : watch.meter.name + " (" + watch.source + ")";
        const std::string source = watch.source.empty() ? watch.meter.name : watch.source;
        if (watch.showsLevel) {
            result.text = "highest reading " + text;
            result.brief = source + " max " + text;
        } else {
            // A gain meter reads 0 VU with no reduction; its lowest reading is the largest reduction.
            double reading = 0;
            std::string shown = text;
            // The display text's leading number is negated: a reading of -3.2 shows 3.2 dB, and a
            // positive reading shows 0.0 dB. Text that does not start with a number is shown as it
            // is.
            if (std::sscanf(text.c_str(), "%lf", &reading) == 1) {
                char amount[32];
                std::snprintf(amount, sizeof amount, "%.1f dB", std::max(0.0, -reading));
                shown = amount;
            }
            result.text = "largest gain reduction " + shown;
            result.brief = source + " GR " + shown;
        }
        results.push_back(result);
    }
    return results;
}

} // namespace velmoranmc
