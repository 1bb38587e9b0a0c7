/*
 * Maps port indices to what each port carries, and makes port symbols from the effect's names. The
 * constructor clamps negative counts to zero, and at() reverses the header's index functions by
 * walking the same boundaries in order: main inputs, key inputs, outputs, leading controls,
 * meters, light, MIDI, trailing controls, latency. Control and meter symbols come from fromName
 * and are then numbered against a shared set of taken symbols. That set starts with the fixed
 * audio, clip, MIDI and latency symbols, and for meters it also holds every control symbol, so no
 * two ports share one.
 */
#include "adapters/lv2/LV2PortLayout.h"

#include <cctype>
#include <set>

#include "framework/base/TQAsciiCase.h"
#include "framework/effect/TQEffectInterface.h"
#include "framework/effect/TQPlainRange.h"

// Negative counts become zero, so the boundaries that at() and the index functions build from them
// never go backwards.
LV2PortLayout::LV2PortLayout(int32_t channels_, int32_t parameters_, int32_t meters_)
    : channels(channels_ > 0 ? channels_ : 0), parameters(parameters_ > 0 ? parameters_ : 0),
      meters(meters_ > 0 ? meters_ : 0) {}

LV2PortLayout::Port LV2PortLayout::at(uint32_t index) const {
    // The index and the channel count are widened to 64 bits so that 3 * c and the subtractions
    // below cannot wrap. Example with channels 2, parameters 40, meters 3 (leading 31): main in
    // 0-1, key in 2-3, out 4-5, controls 6-36, meters 37-39, light 40, MIDI 41, controls 31..39 at
    // 42-50, latency 51.
    const auto n = static_cast<int64_t>(index);
    const int64_t c = channels;
    if (n < c) return {Kind::AudioIn, static_cast<int32_t>(n)};
    if (n < 2 * c) return {Kind::KeyIn, static_cast<int32_t>(n - c)};
    if (n < 3 * c) return {Kind::AudioOut, static_cast<int32_t>(n - 2 * c)};
    if (n < 3 * c + leading()) return {Kind::Control, static_cast<int32_t>(n - 3 * c)};
    if (n < light()) return {Kind::Meter, static_cast<int32_t>(n - 3 * c - leading())};
    if (n == light()) return {Kind::Light, 0};
    if (n == midi()) return {Kind::Midi, 0};
    // In the example above, index 45 gives 31 + (45 - 41 - 1), which is parameter 34.
    if (n < latency()) return {Kind::Control, leading() + static_cast<int32_t>(n - midi() - 1)};
    if (n == latency()) return {Kind::Latency, 0};
    // Any index from count() upward gets the default Port, with Kind::None and number 0.
    return {};
}

namespace LV2PortSymbols {

// Each run of characters that are not ASCII letters or digits becomes one underscore between kept
// characters, and a leading or trailing run leaves none. Example: "  Gain (dB)" gives "gain_db".
std::string fromName(const char* name) {
    std::string symbol;
    bool gap = false;
    // A null name is read as an empty one, so it ends as "p_".
    for (const char* c = name; c != nullptr && *c != '\0'; ++c) {
        const auto ch = static_cast<unsigned char>(*c);
        // The ch < 0x80 test keeps bytes that the current locale might call alphanumeric out of
        // the symbol.
        if (std::isalnum(ch) != 0 && ch < 0x80) {
            if (gap && !symbol.empty()) symbol += '_';
            symbol += TQAsciiLower(static_cast<char>(ch));
            gap = false;
        } else {
            gap = true;
        }
    }
    // "2 Band" becomes "p_2_band"; an empty result becomes "p_".
    if (symbol.empty() || std::isdigit(static_cast<unsigned char>(symbol[0])) != 0) symbol = "p_" + symbol;
    return symbol;
}

namespace {

// Later duplicates get "_2", "_3", ...
std::vector<std::string> unique(std::vector<std::string> symbols, std::set<std::string>& taken) {
    // A symbol keeps its own text only when nothing has taken it. Otherwise "_2", "_3" and so on
    // are tried until one is free. Example: "gain", "gain" gives "gain", "gain_2", and a control
    // named "In" gives "in_2", because "in" is fixed.
    for (std::string& symbol : symbols) {
        std::string candidate = symbol;
        for (int n = 2; taken.count(candidate) != 0; ++n)
            candidate = symbol + "_" + std::to_string(n);
        taken.insert(candidate);
        symbol = candidate;
    }
    return symbols;
}

// These are the literal symbols that the Turtle writer gives the audio, clip, MIDI and latency
// ports.
std::set<std::string> fixedSymbols() {
    return {"in_l",  "in_r",  "in",  "key_l", "key_r",   "key",
            "out_l", "out_r", "out", "clip",  "midi_in", "latency"};
}

// "_pct", "_hz", "_db": the unit a continuous control's port speaks. The suffix also keeps a host's
// stored value from the time these ports carried normalised values from being read in the unit.
std::string unitSuffix(TQEffectInterface& effect, int32_t index) {
    // A stepped parameter, an effect without the plain-value interface, or a parameter with no
    // plain range gets no suffix.
    auto* plain = dynamic_cast<TQPlainValueInterface*>(&effect);
    TQPlainRange range;
    if (plain == nullptr || effect.getParameterSteps(index) >= 2 ||
        !plain->getParameterPlainRange(index, range))
        return "";
    char unit[16] = {};
    effect.getParameterUnit(index, unit, 15);
    // "%" is handled apart because fromName("%") would give "p_". "Hz" goes through fromName and
    // gives "_hz".
    if (std::string(unit) == "%") return "_pct";
    return unit[0] != '\0' ? "_" + fromName(unit) : "";
}

} // namespace

std::vector<std::string> controlSymbols(TQEffectInterface& effect) {
    std::vector<std::string> symbols;
    for (int32_t i = 0; i < effect.getNumParameters(); ++i) {
        char name[64] = {};
        effect.getParameterName(i, name, 63);
        symbols.push_back(fromName(name) + unitSuffix(effect, i));
    }
    // Control symbols are unique among themselves and against the fixed symbols.
    std::set<std::string> taken = fixedSymbols();
    return unique(symbols, taken);
}

std::vector<std::string> meterSymbols(TQEffectInterface& effect) {
    // Meter symbols are numbered after every control symbol is reserved, so a clash always renames
    // the meter and never the control.
    std::set<std::string> taken = fixedSymbols();
    const std::vector<std::string> controls = controlSymbols(effect);
    taken.insert(controls.begin(), controls.end());
    std::vector<std::string> symbols;
    for (int32_t m = 0; m < effect.getNumOutputParameters(); ++m) {
        char name[64] = {};
        effect.getOutputName(m, name, 63);
        symbols.push_back("meter_" + fromName(name));
    }
    return unique(symbols, taken);
}

} // namespace LV2PortSymbols
