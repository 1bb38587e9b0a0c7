/*
 * A single-component VST3 plug-in around the product effect. A TQEffectRunner owns the effect, and
 * initialize() attaches a VST3HostInterface, then builds one flat ParamID list in ids_: effect
 * parameters first, then meters, the clip light and, with factory presets, a program parameter.
 * slotOf() turns any host ParamID back into a kind and an index, which every parameter call
 * switches on. Values pass through toHostValue() and toEffectValue(), which flip the bypass
 * switch. Host writes run inside a HostWrite scope, and program loads and MIDI learn ask the host
 * through restartComponent() to re-read values or assignments.
 */
#include "adapters/vst3/VST3Effect.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "adapters/vst3/VST3HostInterface.h"
#include "adapters/vst3/VST3View.h"
#include "framework/effect/TQEffectInterface.h"
#include "framework/runner/TQEffectFactory.h"
#include "framework/runner/TQEffectRunner.h"
#include "framework/runner/TQMidiMessage.h"
#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/gui/iplugview.h"
#include "public.sdk/source/vst/utility/stringconvert.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

// Stored projects know the plug-in by this: keep it.
const FUID VST3Effect::kClassID(0xaeac890d, 0x028f473c, 0x98e03de4, 0x2c53c5a4);

namespace {

// The effect's parameters go by its identifiers (four printable characters); what the plug-in adds
// goes by small numbers, which no such identifier can be.
constexpr ParamID kLightID = 0x200;
// The program-change parameter, added only when the effect has factory presets.
constexpr ParamID kProgramID = 0x300;
// The single program list's ID, shared by the root unit and the list itself.
constexpr ProgramListID kFactoryPresets = 1;

// Meter 3 gets 0x103. With 256 or more meters the IDs reach 0x200, the light's, and the duplicate
// check in initialize() then refuses the plug-in.
ParamID meterID(int32_t meter) {
    return 0x100 + static_cast<ParamID>(meter);
}

void toString128(const char* text, String128 out) {
    // A failed conversion leaves an empty string, so the output is always terminated.
    if (!StringConvert::convert(text, out)) out[0] = 0;
}

double clampUnit(double value) {
    // NaN and infinities become 0 before clamping, since std::clamp does not tame NaN; 1.7 becomes
    // 1.
    if (!std::isfinite(value)) return 0.0;
    return std::clamp(value, 0.0, 1.0);
}

} // namespace

FUnknown* VST3Effect::create(void*) {
    auto* effect = new (std::nothrow) VST3Effect;
    // The cast goes through IAudioProcessor to reach one unambiguous FUnknown among the
    // component's several bases.
    return effect != nullptr ? static_cast<IAudioProcessor*>(effect) : nullptr;
}

// The runner is built even if the effect cannot be made; initialize() checks for that. The context
// requirements ask the host for tempo, time signature, musical position and transport state.
VST3Effect::VST3Effect() : runner_(std::make_unique<TQEffectRunner>(TQCreateProductEffect())) {
    processContextRequirements.needTempo().needTimeSignature().needProjectTimeMusic().needTransportState();
}

VST3Effect::~VST3Effect() {
    // The timer stops first so it cannot fire during teardown. Rendering stops and the effect
    // detaches only when initialize() got as far as making the host interface.
    stopAnnounceTimer();
    if (runner_ != nullptr && runner_->effect() != nullptr && hostInterface_ != nullptr) {
        runner_->setRenderingPossible(false);
        runner_->effect()->detachHost();
    }
    // The effect goes before the host interface it used.
    runner_.reset();
    hostInterface_.reset();
}

TQEffectInterface* VST3Effect::effect() const {
    return runner_ != nullptr ? runner_->effect() : nullptr;
}

tresult PLUGIN_API VST3Effect::initialize(FUnknown* context) {
    // The base initializes first; its failure is returned before the effect is touched.
    const tresult result = SingleComponentEffect::initialize(context);
    if (result != kResultOk) return result;
    TQEffectInterface* effect = runner_->effect();
    if (effect == nullptr) return kResultFalse;
    hostContext_ = context;
    hostInterface_ = std::make_unique<VST3HostInterface>(*runner_);
    effect->attachHost(hostInterface_.get());

    parameters_ = effect->getNumParameters();
    meters_ = effect->getNumOutputParameters();
    // A negative preset count counts as none.
    programs_ = std::max(0, effect->getNumFactoryPresets());
    ids_.clear();
    for (int32_t i = 0; i < parameters_; ++i) {
        ids_.push_back(static_cast<ParamID>(effect->getParameterID(i)));
        char name[64] = {};
        effect->getParameterName(i, name, 63);
        const size_t length = std::strlen(name);
        // The first switch named a bypass is the host's bypass (its "In" is the effect playing).
        if (bypassIndex_ < 0 && effect->getParameterSteps(i) == 2 && length >= 6 &&
            std::strcmp(name + length - 6, "Bypass") == 0)
            bypassIndex_ = i;
    }
    for (int32_t m = 0; m < meters_; ++m)
        ids_.push_back(meterID(m));
    ids_.push_back(kLightID);
    if (programs_ > 0) ids_.push_back(kProgramID);
    std::vector<ParamID> sorted = ids_;
    std::sort(sorted.begin(), sorted.end());
    // IDs must be unique, and IDs from 0x80000000 up are reserved in VST3. ids_ always holds at
    // least the light, so back() exists.
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end() || sorted.back() >= 0x80000000u)
        return kResultFalse;

    String128 text;
    toString128("Input", text);
    addAudioInput(text, SpeakerArr::kStereo);
    toString128("Key", text);
    // The stereo key input is an auxiliary bus with no flags, so it is not active by default.
    addAudioInput(text, SpeakerArr::kStereo, kAux, 0);
    toString128("Output", text);
    addAudioOutput(text, SpeakerArr::kStereo);
    toString128("MIDI In", text);
    // One event bus with 16 MIDI channels.
    addEventInput(text, 16);

    toString128("Root", text);
    // The root unit refers to the factory list only when one is made.
    addUnit(new Unit(text, kRootUnitId, kNoParentUnitId, programs_ > 0 ? kFactoryPresets : kNoProgramListId));
    if (programs_ > 0) {
        toString128("Factory Presets", text);
        auto* list = new ProgramList(text, kFactoryPresets, kRootUnitId);
        for (int32_t p = 0; p < programs_; ++p) {
            toString128(programName(p).c_str(), text);
            list->addProgram(text);
        }
        addProgramList(list);
    }
    // A failed prepare() fails initialization after the buses and units are already added.
    if (!prepare()) return kResultFalse;
    // Negative latency counts as 0.
    announcedLatency_ = std::max(effect->getLatencySamples(), 0);
    startAnnounceTimer();
    return kResultOk;
}

tresult PLUGIN_API VST3Effect::terminate() {
    stopAnnounceTimer();
    // Unlike the destructor, the runner and its effect are kept; only the host link goes before
    // the base terminates.
    if (runner_ != nullptr && runner_->effect() != nullptr && hostInterface_ != nullptr) {
        runner_->setRenderingPossible(false);
        runner_->effect()->detachHost();
    }
    hostInterface_.reset();
    hostContext_ = nullptr;
    return SingleComponentEffect::terminate();
}

tresult PLUGIN_API VST3Effect::queryInterface(const TUID iid, void** obj) {
    // MIDI mapping and MIDI learn are answered here; everything else goes to the base.
    QUERY_INTERFACE(iid, obj, IMidiMapping::iid, IMidiMapping)
    QUERY_INTERFACE(iid, obj, IMidiLearn::iid, IMidiLearn)
    return SingleComponentEffect::queryInterface(iid, obj);
}

// A linear search whose position gives the kind, by the order of ids_. With 4 parameters and 2
// meters, positions 0 to 3 are parameters, 4 and 5 are meters 0 and 1, and then come the light and
// the program. An ID not in ids_ gives an empty Slot.
VST3Effect::Slot VST3Effect::slotOf(ParamID id) const {
    const auto found = std::find(ids_.begin(), ids_.end(), id);
    if (found == ids_.end()) return {};
    const auto n = static_cast<int32_t>(found - ids_.begin());
    if (n < parameters_) return {Kind::Parameter, n};
    if (n < parameters_ + meters_) return {Kind::Meter, n - parameters_};
    if (id == kLightID) return {Kind::Light, 0};
    return {Kind::Program, 0};
}

ParamID VST3Effect::parameterID(int32_t index) const {
    return index >= 0 && index < parameters_ ? ids_[static_cast<size_t>(index)] : kNoParamId;
}

double VST3Effect::toHostValue(int32_t index, double effectValue) const {
    const double value = clampUnit(effectValue);
    // Only the bypass switch is flipped: effect 1.0 becomes host 0.0, and 0.25 becomes 0.75.
    return index == bypassIndex_ ? 1.0 - value : value;
}

double VST3Effect::toEffectValue(int32_t index, double hostValue) const {
    const double value = clampUnit(hostValue);
    return index == bypassIndex_ ? 1.0 - value : value;
}

double VST3Effect::meterValue(int32_t meter) const {
    return clampUnit(runner_->effect()->getOutputValue(meter));
}

double VST3Effect::lightValue() const {
    const int32_t state = runner_->effect()->getLightState(0);
    // States 0, 1 and 2 become 0, 0.5 and 1; anything outside is clamped first, so 5 gives 1.
    return static_cast<double>(std::clamp(state, 0, 2)) / 2.0;
}

int32 PLUGIN_API VST3Effect::getParameterCount() {
    return static_cast<int32>(ids_.size());
}

tresult PLUGIN_API VST3Effect::getParameterInfo(int32 paramIndex, ParameterInfo& info) {
    if (paramIndex < 0 || paramIndex >= getParameterCount()) return kInvalidArgument;
    TQEffectInterface& effect = *runner_->effect();
    info = ParameterInfo{};
    info.id = ids_[static_cast<size_t>(paramIndex)];
    info.unitId = kRootUnitId;
    const Slot slot = slotOf(info.id);
    char name[128] = {};
    switch (slot.kind) {
    case Kind::Parameter: {
        effect.getParameterName(slot.index, name, 127);
        toString128(name, info.title);
        toString128(name, info.shortTitle);
        char unit[64] = {};
        effect.getParameterUnit(slot.index, unit, 63);
        toString128(unit, info.units);
        const int32_t steps = effect.getParameterSteps(slot.index);
        // VST3 counts steps between values, so a parameter with 3 choices gets a stepCount of 2;
        // an unstepped one gets 0.
        info.stepCount = steps >= 2 ? steps - 1 : 0;
        info.defaultNormalizedValue = toHostValue(slot.index, effect.getParameterDefault(slot.index));
        info.flags = ParameterInfo::kCanAutomate;
        if (steps >= 2) info.flags |= ParameterInfo::kIsList;
        if (slot.index == bypassIndex_) info.flags |= ParameterInfo::kIsBypass;
        break;
    }
    case Kind::Meter:
        effect.getOutputName(slot.index, name, 127);
        toString128(name, info.title);
        toString128(name, info.shortTitle);
        info.flags = ParameterInfo::kIsReadOnly;
        break;
    case Kind::Light:
        toString128("Clip", info.title);
        toString128("Clip", info.shortTitle);
        // Two steps give the light's three states.
        info.stepCount = 2;
        info.flags = ParameterInfo::kIsReadOnly | ParameterInfo::kIsList;
        break;
    case Kind::Program:
        toString128("Program", info.title);
        toString128("Prog", info.shortTitle);
        // At least 0, since the program parameter exists only with presets.
        info.stepCount = programs_ - 1;
        info.flags = ParameterInfo::kIsProgramChange | ParameterInfo::kIsList;
        break;
    case Kind::None:
        return kInvalidArgument;
    }
    return kResultOk;
}

tresult PLUGIN_API VST3Effect::getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                                     String128 string) {
    TQEffectInterface& effect = *runner_->effect();
    const Slot slot = slotOf(id);
    char text[128] = {};
    switch (slot.kind) {
    case Kind::Parameter:
        if (!effect.getParameterDisplayForValue(
                slot.index, text, 127, static_cast<float>(toEffectValue(slot.index, valueNormalized))))
            return kResultFalse;
        break;
    case Kind::Meter:
        if (!effect.getOutputDisplayForValue(slot.index, text, 127,
                                             static_cast<float>(clampUnit(valueNormalized))))
            return kResultFalse;
        break;
    case Kind::Light: {
        static const char* const kStates[] = {"Off", "Half", "Full"};
        // 0.3 becomes 0.6, rounds to 1 and reads "Half".
        std::strcpy(text, kStates[std::lround(clampUnit(valueNormalized) * 2.0)]);
        break;
    }
    case Kind::Program: {
        // With 5 programs, 0.6 times 4 gives 2.4, which rounds to program 2.
        const auto program = static_cast<int32_t>(
            std::lround(clampUnit(valueNormalized) * static_cast<double>(programs_ - 1)));
        std::snprintf(text, sizeof text, "%s", programName(program).c_str());
        break;
    }
    case Kind::None:
        return kInvalidArgument;
    }
    toString128(text, string);
    return kResultOk;
}

tresult PLUGIN_API VST3Effect::getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) {
    const Slot slot = slotOf(id);
    if (slot.kind != Kind::Parameter || string == nullptr) return kResultFalse;
    const std::string text = StringConvert::convert(string);
    const float value = runner_->effect()->parseParameterText(slot.index, text.c_str());
    // The check is written so that NaN also fails, since every comparison with NaN is false.
    if (!(value >= 0.0f && value <= 1.0f)) return kResultFalse;
    valueNormalized = toHostValue(slot.index, value);
    return kResultOk;
}

// Plain values: the step number of a stepped parameter, the normalised value of the others.
ParamValue PLUGIN_API VST3Effect::normalizedParamToPlain(ParamID id, ParamValue valueNormalized) {
    const Slot slot = slotOf(id);
    const double value = clampUnit(valueNormalized);
    if (slot.kind == Kind::Program) return std::round(value * static_cast<double>(programs_ - 1));
    if (slot.kind == Kind::Light) return std::round(value * 2.0);
    if (slot.kind != Kind::Parameter || runner_->effect()->getParameterSteps(slot.index) < 2) return value;
    TQEffectInterface& effect = *runner_->effect();
    // For the bypass, host value v becomes effect value 1 - v, its step s becomes 1 - s, and the
    // plain value matches the host's side: host 1.0 gives plain 1.
    const int32_t step = effect.valueToStep(slot.index, static_cast<float>(toEffectValue(slot.index, value)));
    return slot.index == bypassIndex_ ? 1 - step : step;
}

ParamValue PLUGIN_API VST3Effect::plainParamToNormalized(ParamID id, ParamValue plainValue) {
    const Slot slot = slotOf(id);
    if (slot.kind == Kind::Program)
        return programs_ > 1 ? clampUnit(plainValue / static_cast<double>(programs_ - 1)) : 0.0;
    if (slot.kind == Kind::Light) return clampUnit(plainValue / 2.0);
    if (slot.kind != Kind::Parameter || runner_->effect()->getParameterSteps(slot.index) < 2)
        return clampUnit(plainValue);
    TQEffectInterface& effect = *runner_->effect();
    const int32_t steps = effect.getParameterSteps(slot.index);
    // Infinite or NaN plain values give 0.
    if (!std::isfinite(plainValue)) return 0.0;
    auto step =
        static_cast<int32_t>(std::lround(std::clamp(plainValue, 0.0, static_cast<double>(steps - 1))));
    if (slot.index == bypassIndex_) step = 1 - step;
    return toHostValue(slot.index, effect.stepToValue(slot.index, step));
}

ParamValue PLUGIN_API VST3Effect::getParamNormalized(ParamID id) {
    const Slot slot = slotOf(id);
    switch (slot.kind) {
    case Kind::Parameter:
        return toHostValue(slot.index, runner_->effect()->getParameter(slot.index));
    case Kind::Meter:
        return meterValue(slot.index);
    case Kind::Light:
        return lightValue();
    case Kind::Program:
        // With a single program the value is always 0, avoiding a division by zero.
        return programs_ > 1
                   ? static_cast<double>(currentProgram_.load()) / static_cast<double>(programs_ - 1)
                   : 0.0;
    case Kind::None:
        break;
    }
    return 0.0;
}

tresult PLUGIN_API VST3Effect::setParamNormalized(ParamID id, ParamValue value) {
    const Slot slot = slotOf(id);
    if (slot.kind == Kind::Parameter) {
        // The effect's parameter is set inside a HostWrite scope on the host interface, for the
        // duration of the call.
        const VST3HostInterface::HostWrite write(*hostInterface_);
        runner_->effect()->setParameter(slot.index, static_cast<float>(toEffectValue(slot.index, value)),
                                        true);
        announceLatencyChange();
        return kResultOk;
    }
    if (slot.kind == Kind::Program) {
        const auto program =
            static_cast<int32_t>(std::lround(clampUnit(value) * static_cast<double>(programs_ - 1)));
        return loadProgram(program) ? kResultOk : kResultFalse;
    }
    // Meters, the light and unknown IDs are read-only for the host.
    return kResultFalse;
}

// The effect names a factory preset only together with its chunk.
std::string VST3Effect::programName(int32_t program) const {
    TQEffectInterface& effect = *runner_->effect();
    char name[128] = {};
    // The first call, with no buffer, gives the chunk's size. Zero or less gives an empty name.
    const int32_t size = effect.getFactoryPreset(program, name, 127, nullptr, 0);
    if (size <= 0) return {};
    // The chunk is read only to obtain the name and is then discarded.
    std::vector<uint8_t> chunk(static_cast<size_t>(size));
    effect.getFactoryPreset(program, name, 127, chunk.data(), size);
    return name;
}

bool VST3Effect::loadProgram(int32_t program) {
    TQEffectInterface& effect = *runner_->effect();
    if (program < 0 || program >= programs_) return false;
    char name[64] = {};
    const int32_t size = effect.getFactoryPreset(program, name, 63, nullptr, 0);
    if (size <= 0) return false;
    std::vector<uint8_t> chunk(static_cast<size_t>(size));
    // Both the fill and the load must account for exactly the chunk's size. Only then does the
    // program become current and the host get asked to re-read every parameter value.
    if (effect.getFactoryPreset(program, name, 63, chunk.data(), size) != size) return false;
    {
        const VST3HostInterface::HostWrite write(*hostInterface_);
        if (effect.loadState(chunk.data(), size) != size) return false;
    }
    currentProgram_.store(program);
    if (componentHandler != nullptr) componentHandler->restartComponent(kParamValuesChanged);
    announceLatencyChange();
    return true;
}

IPlugView* PLUGIN_API VST3Effect::createView(FIDString name) {
    // Only the editor view type gets a view.
    if (name == nullptr || std::strcmp(name, ViewType::kEditor) != 0) return nullptr;
    return new (std::nothrow) VST3View(*this);
}

tresult PLUGIN_API VST3Effect::getMidiControllerAssignment(int32 busIndex, int16 channel,
                                                           CtrlNumber midiControllerNumber, ParamID& id) {
    TQEffectInterface& effect = *runner_->effect();
    // Only bus 0 and controllers 0 to 127 are mapped, and the channel must pass the effect's
    // channel mode.
    if (busIndex != 0 || midiControllerNumber < 0 || midiControllerNumber > 127) return kResultFalse;
    if (!TQMidiAcceptsChannel(effect.getMidiChannelMode(), effect.getMidiChannel(), channel))
        return kResultFalse;
    const int32_t index = effect.getMappedParameter(midiControllerNumber);
    // The mapped index must be a real effect parameter; meters, the light and the program are
    // never mapped.
    if (index < 0 || index >= parameters_) return kResultFalse;
    id = ids_[static_cast<size_t>(index)];
    return kResultTrue;
}

tresult PLUGIN_API VST3Effect::onLiveMIDIControllerInput(int32 busIndex, int16, CtrlNumber midiCC) {
    TQEffectInterface& effect = *runner_->effect();
    // Learning applies only while the effect is in learn mode. A successful assignment asks the
    // host to re-query its controller assignments.
    if (busIndex != 0 || midiCC < 0 || midiCC > 127 || !effect.isMidiLearn()) return kResultFalse;
    if (!effect.assignLearnedParameter(midiCC)) return kResultFalse;
    if (componentHandler != nullptr) componentHandler->restartComponent(kMidiCCAssignmentChanged);
    return kResultTrue;
}

std::string VST3ResourceFolder() {
    Dl_info info{};
    // dladdr on a function in this binary gives the path of the loaded shared object; without it
    // the folder is empty.
    if (dladdr(reinterpret_cast<void*>(&VST3ResourceFolder), &info) == 0 || info.dli_fname == nullptr)
        return {};
    std::string path = info.dli_fname;
    // <bundle>/Contents/<architecture>/<binary>.so
    for (int up = 0; up < 2; ++up) {
        const size_t slash = path.rfind('/');
        if (slash == std::string::npos) return {};
        path.erase(slash);
    }
    return path + "/Resources";
}
