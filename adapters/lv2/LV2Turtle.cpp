/*
 * Generates the three Turtle files of the LV2 bundle. The manifest names each variant, the UI and
 * the factory presets, and points to the other two files. The plugins text describes each
 * variant's ports in the order of their LV2PortLayout indices, with symbols from LV2PortSymbols
 * and bounds from LV2PortValues. The presets text gives each factory preset's port values and its
 * state chunk in base64. valueText and presets change the effect's parameters or state for a while
 * and then put them back. writeBundle writes the files one after another and stops at the first
 * that fails.
 */
#include "adapters/lv2/LV2Turtle.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "adapters/lv2/LV2Identity.h"
#include "adapters/lv2/LV2PortLayout.h"
#include "adapters/lv2/LV2PortValues.h"
#include "framework/effect/TQEffectInterface.h"

namespace LV2Turtle {

namespace {

// Every generated file begins with this same prefix block.
constexpr const char* kPrefixes = "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
                                  "@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .\n"
                                  "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
                                  "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
                                  "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                                  "@prefix midi: <http://lv2plug.in/ns/ext/midi#> .\n"
                                  "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
                                  "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n"
                                  "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                                  "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                                  "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                                  "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                                  "@prefix time: <http://lv2plug.in/ns/ext/time#> .\n"
                                  "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
                                  "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                                  "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n"
                                  "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n\n";

// Written as a full URI because no prefix above covers it.
constexpr const char* kInstanceAccess = "<http://lv2plug.in/ns/ext/instance-access>";

// The text is wrapped without escaping.
std::string uri(const std::string& text) {
    return "<" + text + ">";
}

std::string quoted(const std::string& text) {
    return "\"" + escape(text) + "\"";
}

// Reading at most 63 characters into 64 zeroed bytes leaves the result terminated.
std::string parameterName(TQEffectInterface& effect, int32_t index) {
    char name[64] = {};
    effect.getParameterName(index, name, 63);
    return name;
}

// The text the effect shows for a normalised value, with its unit. Effects that can only show
// their present value are set on a scratch copy of the value first.
std::string valueText(TQEffectInterface& effect, int32_t index, float normalised) {
    // A stored value is restored from saved, which was read through getParameter before the
    // change.
    char text[64] = {};
    if (effect.getParameterDisplayWithUnitForValue(index, text, 63, normalised)) return text;
    const float saved = effect.getParameter(index);
    effect.setParameter(index, normalised, false);
    effect.getParameterDisplayWithUnit(index, text, 63);
    effect.setParameter(index, saved, false);
    return text;
}

struct AudioPort {
    const char* symbol;
    const char* name;
};

// With one channel the mono names are used. Otherwise channel 0 is left and every other channel
// gets the right-hand names.
AudioPort mainPort(int32_t channels, int32_t c) {
    if (channels == 1) return {"in", "In"};
    return c == 0 ? AudioPort{"in_l", "In L"} : AudioPort{"in_r", "In R"};
}

AudioPort keyPort(int32_t channels, int32_t c) {
    if (channels == 1) return {"key", "Key"};
    return c == 0 ? AudioPort{"key_l", "Key L"} : AudioPort{"key_r", "Key R"};
}

AudioPort outPort(int32_t channels, int32_t c) {
    if (channels == 1) return {"out", "Out"};
    return c == 0 ? AudioPort{"out_l", "Out L"} : AudioPort{"out_r", "Out R"};
}

// A key input is also marked as a side chain and as optional to connect.
void writeAudioPort(std::ostream& out, bool input, uint32_t index, const AudioPort& port, bool key) {
    out << "[\n        a lv2:" << (input ? "InputPort" : "OutputPort") << " , lv2:AudioPort ;\n"
        << "        lv2:index " << index << " ;\n"
        << "        lv2:symbol " << quoted(port.symbol) << " ;\n"
        << "        lv2:name " << quoted(port.name);
    if (key) out << " ;\n        lv2:portProperty lv2:isSideChain , lv2:connectionOptional";
    out << "\n    ]";
}

// The units vocabulary's name for a display unit; empty for one it has none for.
std::string unitsTerm(TQEffectInterface& effect, int32_t index) {
    // Only these five display units map to a units term; any other unit writes no units:unit line.
    char unit[16] = {};
    effect.getParameterUnit(index, unit, 15);
    const std::string text = unit;
    if (text == "%") return "units:pc";
    if (text == "Hz") return "units:hz";
    if (text == "dB") return "units:db";
    if (text == "ms") return "units:ms";
    if (text == "s") return "units:s";
    return "";
}

// A continuous parameter is described in port units with optional unit and logarithmic hints. A
// stepped one becomes an integer enumeration from 0 to steps - 1, with one labelled scale point
// per step. Example: 3 steps give maximum 2 and scale points 0, 1 and 2.
void writeControlPort(std::ostream& out, TQEffectInterface& effect, const LV2PortLayout& layout,
                      const LV2PortValues& values, int32_t i, const std::string& symbol) {
    out << "[\n        a lv2:InputPort , lv2:ControlPort ;\n"
        << "        lv2:index " << layout.control(i) << " ;\n"
        << "        lv2:symbol " << quoted(symbol) << " ;\n"
        << "        lv2:name " << quoted(parameterName(effect, i)) << " ;\n";
    const int32_t steps = effect.getParameterSteps(i);
    const float defaultValue = effect.getParameterDefault(i);
    if (steps < 2) {
        // The unit and logarithmic hints appear only where the port carries plain values, since
        // otherwise it carries normalised values.
        if (const TQPlainRange* range = values.plainRange(i)) {
            const std::string term = unitsTerm(effect, i);
            if (!term.empty()) out << "        units:unit " << term << " ;\n";
            if (range->logarithmic) out << "        lv2:portProperty pprops:logarithmic ;\n";
        }
        // The default goes through toPort, so it is in the same units as the minimum and maximum
        // that LV2PortValues reports.
        out << "        lv2:default " << number(values.toPort(i, defaultValue)) << " ;\n"
            << "        lv2:minimum " << number(values.minimum(i)) << " ;\n        lv2:maximum "
            << number(values.maximum(i)) << "\n    ]";
        return;
    }
    // The default of a stepped parameter is written as its step index.
    out << "        lv2:portProperty lv2:integer , lv2:enumeration ;\n"
        << "        lv2:default " << effect.valueToStep(i, defaultValue) << " ;\n"
        << "        lv2:minimum 0 ;\n        lv2:maximum " << steps - 1 << " ;\n"
        << "        lv2:scalePoint ";
    // Each label is the effect's own display text for that step's normalised value.
    for (int32_t step = 0; step < steps; ++step) {
        out << (step > 0 ? " , " : "") << "[ rdfs:label "
            << quoted(valueText(effect, i, effect.stepToValue(i, step))) << " ; rdf:value " << step << " ]";
    }
    out << "\n    ]";
}

// Meter outputs are declared in 0..1, and their names get " Meter" appended to the effect's output
// name.
void writeMeterPort(std::ostream& out, TQEffectInterface& effect, const LV2PortLayout& layout, int32_t m,
                    const std::string& symbol) {
    char name[64] = {};
    effect.getOutputName(m, name, 63);
    out << "[\n        a lv2:OutputPort , lv2:ControlPort ;\n"
        << "        lv2:index " << layout.meter(m) << " ;\n"
        << "        lv2:symbol " << quoted(symbol) << " ;\n"
        << "        lv2:name " << quoted(std::string(name) + " Meter") << " ;\n"
        << "        lv2:portProperty lv2:connectionOptional ;\n"
        << "        lv2:default 0.0 ;\n        lv2:minimum 0.0 ;\n        lv2:maximum 1.0\n    ]";
}

// The clip light's three states are 0, 1 and 2, written as an enumeration.
void writeLightPort(std::ostream& out, const LV2PortLayout& layout) {
    out << "[\n        a lv2:OutputPort , lv2:ControlPort ;\n"
        << "        lv2:index " << layout.light() << " ;\n"
        << "        lv2:symbol \"clip\" ;\n        lv2:name \"Clip\" ;\n"
        << "        lv2:portProperty lv2:integer , lv2:enumeration , lv2:connectionOptional ;\n"
        << "        lv2:default 0 ;\n        lv2:minimum 0 ;\n        lv2:maximum 2 ;\n"
        << "        lv2:scalePoint [ rdfs:label \"Off\" ; rdf:value 0 ] , [ rdfs:label \"Half\" ; rdf:value "
           "1 ] , "
           "[ rdfs:label \"Full\" ; rdf:value 2 ]\n    ]";
}

// The MIDI input also accepts time:Position events and is the plug-in's designated control input.
void writeMidiPort(std::ostream& out, const LV2PortLayout& layout) {
    out << "[\n        a lv2:InputPort , atom:AtomPort ;\n"
        << "        atom:bufferType atom:Sequence ;\n"
        << "        atom:supports midi:MidiEvent , time:Position ;\n"
        << "        lv2:designation lv2:control ;\n"
        << "        lv2:portProperty lv2:connectionOptional ;\n"
        << "        lv2:index " << layout.midi() << " ;\n"
        << "        lv2:symbol \"midi_in\" ;\n        lv2:name \"MIDI In\"\n    ]";
}

// Latency is reported in frames and declared within 0..1000.
void writeLatencyPort(std::ostream& out, const LV2PortLayout& layout) {
    out << "[\n        a lv2:OutputPort , lv2:ControlPort ;\n"
        << "        lv2:index " << layout.latency() << " ;\n"
        << "        lv2:symbol \"latency\" ;\n        lv2:name \"Latency\" ;\n"
        << "        lv2:designation lv2:latency ;\n"
        << "        lv2:portProperty lv2:reportsLatency , lv2:integer , lv2:connectionOptional ;\n"
        << "        units:unit units:frame ;\n"
        << "        lv2:default 0 ;\n        lv2:minimum 0 ;\n        lv2:maximum 1000\n    ]";
}

// The layout's channel count comes from the variant, so the mono and stereo descriptions differ
// only in their audio ports and in the indices after them.
void writePlugin(std::ostream& out, TQEffectInterface& effect, LV2Identity::Variant variant) {
    const int32_t channels = LV2Identity::mainChannels(variant);
    const LV2PortLayout layout(channels, effect.getNumParameters(), effect.getNumOutputParameters());
    const std::vector<std::string> controls = LV2PortSymbols::controlSymbols(effect);
    const std::vector<std::string> meters = LV2PortSymbols::meterSymbols(effect);
    const LV2PortValues values(effect);

    out << uri(LV2Identity::pluginURI(effect, variant)) << "\n"
        << "    a lv2:Plugin , lv2:CompressorPlugin , doap:Project ;\n"
        << "    doap:name "
        << quoted(std::string(effect.getEffectName()) + " (" + LV2Identity::variantName(variant) + ")")
        << " ;\n"
        << "    doap:maintainer [ foaf:name " << quoted(effect.getVendorName()) << " ] ;\n"
        << "    lv2:optionalFeature urid:map , lv2:hardRTCapable , opts:options , bufsz:boundedBlockLength "
           ";\n"
        << "    opts:supportedOption bufsz:maxBlockLength , bufsz:nominalBlockLength ;\n"
        << "    lv2:extensionData state:interface ;\n"
        << "    ui:ui " << uri(LV2Identity::uiURI(effect)) << " ;\n"
        << "    lv2:port ";
    // next() writes the separator before every port except the first.
    bool first = true;
    const auto next = [&] {
        if (!first) out << " , ";
        first = false;
    };
    for (int32_t c = 0; c < channels; ++c) {
        next();
        writeAudioPort(out, true, layout.audioIn(c), mainPort(channels, c), false);
    }
    for (int32_t c = 0; c < channels; ++c) {
        next();
        writeAudioPort(out, true, layout.keyIn(c), keyPort(channels, c), true);
    }
    for (int32_t c = 0; c < channels; ++c) {
        next();
        writeAudioPort(out, false, layout.audioOut(c), outPort(channels, c), false);
    }
    // In index order: the later parameters' ports come after the MIDI port.
    for (int32_t i = 0; i < layout.leading(); ++i) {
        next();
        writeControlPort(out, effect, layout, values, i, controls[static_cast<size_t>(i)]);
    }
    for (int32_t m = 0; m < layout.meters; ++m) {
        next();
        writeMeterPort(out, effect, layout, m, meters[static_cast<size_t>(m)]);
    }
    next();
    writeLightPort(out, layout);
    next();
    writeMidiPort(out, layout);
    // These later parameters sit after the MIDI port, the same place control() puts them.
    for (int32_t i = layout.leading(); i < layout.parameters; ++i) {
        next();
        writeControlPort(out, effect, layout, values, i, controls[static_cast<size_t>(i)]);
    }
    next();
    writeLatencyPort(out, layout);
    out << " .\n\n";
}

// The first call with a null buffer asks for the size and the second fills the chunk. A
// non-positive size or a second size that differs gives an empty chunk and leaves name untouched.
std::vector<uint8_t> factoryPreset(TQEffectInterface& effect, int32_t index, std::string& name) {
    char text[64] = {};
    const int32_t size = effect.getFactoryPreset(index, text, 63, nullptr, 0);
    if (size <= 0) return {};
    std::vector<uint8_t> chunk(static_cast<size_t>(size));
    if (effect.getFactoryPreset(index, text, 63, chunk.data(), size) != size) return {};
    name = text;
    return chunk;
}

bool writeFile(const std::string& path, const std::string& text) {
    // The file is opened in binary mode so the text is written byte for byte.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    // The result is the stream's state after the write, so a failed open or write returns false.
    return static_cast<bool>(file);
}

} // namespace

// Escapes backslash, double quote, newline, carriage return and tab for a Turtle string; every
// other character is copied as it is.
std::string escape(const std::string& text) {
    std::string result;
    for (const char c : text) {
        switch (c) {
        case '\\':
            result += "\\\\";
            break;
        case '"':
            result += "\\\"";
            break;
        case '\n':
            result += "\\n";
            break;
        case '\r':
            result += "\\r";
            break;
        case '\t':
            result += "\\t";
            break;
        default:
            result += c;
        }
    }
    return result;
}

// Nine significant digits are enough to read a float back exactly. A result with no point or
// exponent gets ".0" so that Turtle reads a decimal and not an integer: 1 gives "1.0", 0.5 stays
// "0.5".
std::string number(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.9g", value);
    std::string result = text;
    if (result.find_first_of(".e") == std::string::npos) result += ".0";
    return result;
}

// Standard base64 with '=' padding, and the reserve is the exact output length. Example: 4 bytes
// make 8 characters, where the last group holds one byte and ends in "==". 0 bytes give an empty
// string.
std::string base64(const unsigned char* data, size_t size) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string result;
    result.reserve((size + 2) / 3 * 4);
    for (size_t i = 0; i < size; i += 3) {
        const uint32_t a = data[i];
        const uint32_t b = i + 1 < size ? data[i + 1] : 0;
        const uint32_t c = i + 2 < size ? data[i + 2] : 0;
        const uint32_t triple = (a << 16) | (b << 8) | c;
        result += kAlphabet[(triple >> 18) & 63];
        result += kAlphabet[(triple >> 12) & 63];
        result += i + 1 < size ? kAlphabet[(triple >> 6) & 63] : '=';
        result += i + 2 < size ? kAlphabet[triple & 63] : '=';
    }
    return result;
}

// Each variant points to the same binary and the plugins file. Every factory preset index is
// listed as applying to both the stereo and the mono variant and points to the presets file.
std::string manifest(TQEffectInterface& effect) {
    std::ostringstream out;
    out << kPrefixes;
    const std::string binary = uri(LV2Identity::binaryName(effect));
    for (int32_t v = 0; v < LV2Identity::kVariants; ++v) {
        out << uri(LV2Identity::pluginURI(effect, LV2Identity::variantAt(v))) << "\n"
            << "    a lv2:Plugin ;\n    lv2:binary " << binary << " ;\n    rdfs:seeAlso <" << kPluginsFile
            << "> .\n\n";
    }
    out << uri(LV2Identity::uiURI(effect)) << "\n"
        << "    a ui:X11UI ;\n    ui:binary " << binary << " ;\n"
        << "    lv2:requiredFeature ui:idleInterface , ui:parent , " << kInstanceAccess << " ;\n"
        << "    lv2:optionalFeature ui:resize , ui:touch ;\n"
        << "    lv2:extensionData ui:idleInterface .\n\n";
    for (int32_t p = 0; p < effect.getNumFactoryPresets(); ++p) {
        out << uri(LV2Identity::presetURI(effect, p)) << "\n"
            << "    a pset:Preset ;\n    lv2:appliesTo "
            << uri(LV2Identity::pluginURI(effect, LV2Identity::Variant::Stereo)) << " , "
            << uri(LV2Identity::pluginURI(effect, LV2Identity::Variant::Mono)) << " ;\n"
            << "    rdfs:seeAlso <" << kPresetsFile << "> .\n\n";
    }
    return out.str();
}

// One plugin statement is written per variant, in variantAt order.
std::string plugins(TQEffectInterface& effect) {
    std::ostringstream out;
    out << kPrefixes;
    for (int32_t v = 0; v < LV2Identity::kVariants; ++v)
        writePlugin(out, effect, LV2Identity::variantAt(v));
    return out.str();
}

std::string presets(TQEffectInterface& effect) {
    std::ostringstream out;
    out << kPrefixes;
    // Declares the state key used inside each preset's state:state block.
    out << uri(LV2Identity::stateKeyURI(effect)) << "\n"
        << "    a rdf:Property ;\n    rdfs:label \"State chunk\" ;\n"
        << "    rdfs:comment \"The effect's state: every bank's values, locks and the controller map.\" ;\n"
        << "    rdfs:range xsd:base64Binary .\n\n";
    const std::vector<std::string> symbols = LV2PortSymbols::controlSymbols(effect);
    const LV2PortValues values(effect);
    // The values come from loading each preset; the effect's own state is put back afterwards.
    const int32_t savedSize = effect.saveState(nullptr, 0);
    std::vector<uint8_t> saved(static_cast<size_t>(savedSize > 0 ? savedSize : 0));
    if (savedSize > 0) effect.saveState(saved.data(), savedSize);
    for (int32_t p = 0; p < effect.getNumFactoryPresets(); ++p) {
        std::string name;
        const std::vector<uint8_t> chunk = factoryPreset(effect, p, name);
        // A preset whose chunk cannot be fetched, or that the effect refuses to load, writes no
        // statement here.
        if (chunk.empty() || effect.loadState(chunk.data(), static_cast<int32_t>(chunk.size())) <= 0)
            continue;
        out << uri(LV2Identity::presetURI(effect, p)) << "\n"
            << "    a pset:Preset ;\n    rdfs:label " << quoted(name) << " ;\n    lv2:appliesTo "
            << uri(LV2Identity::pluginURI(effect, LV2Identity::Variant::Stereo)) << " , "
            << uri(LV2Identity::pluginURI(effect, LV2Identity::Variant::Mono)) << " ;\n"
            << "    lv2:port ";
        // Port values are read from the effect after the preset chunk is loaded and converted with
        // toPort. They pair with symbols by parameter index.
        for (int32_t i = 0; i < effect.getNumParameters(); ++i) {
            const float value = values.toPort(i, effect.getParameter(i));
            out << (i > 0 ? " , " : "") << "[ lv2:symbol " << quoted(symbols[static_cast<size_t>(i)])
                << " ; pset:value " << number(value) << " ]";
        }
        // The chunk is also stored under the state key, so the preset carries the full state and
        // not only the port values.
        out << " ;\n    state:state [\n        " << uri(LV2Identity::stateKeyURI(effect)) << " \""
            << base64(chunk.data(), chunk.size()) << "\"^^xsd:base64Binary\n    ] .\n\n";
    }
    // With a saved size of 0 nothing is loaded back, and the effect keeps the state of the last
    // preset it loaded.
    if (savedSize > 0) effect.loadState(saved.data(), savedSize);
    return out.str();
}

bool writeBundle(TQEffectInterface& effect, const std::string& folder) {
    // A slash is added unless the folder is empty or already ends in one. An empty folder gives
    // paths relative to the working directory.
    const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    // && stops at the first file that fails to write, so later files are not written.
    return writeFile(base + kManifestFile, manifest(effect)) &&
           writeFile(base + kPluginsFile, plugins(effect)) && writeFile(base + kPresetsFile, presets(effect));
}

} // namespace LV2Turtle
