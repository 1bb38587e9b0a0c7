/*
 * Runs one LV2 plug-in instance around a TQEffectRunner. create() finds or supplies a URID map,
 * reads the block size from the host options and calls allocate(), which sizes every port table
 * and work buffer once. Each run() applies changed control ports, sends the sequence's MIDI and
 * timeline events to the runner through the Sink overrides, processes the audio in pieces of at
 * most blockSize_ frames and then writes the meter, light and latency ports. The three bit arrays
 * track what each control port last said, so that a port is applied only when it changes, and
 * noteRestore and applyControlPorts settle whether a restore or a port value wins.
 */
#include "adapters/lv2/LV2Plugin.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "adapters/lv2/LV2HostInterface.h"
#include "framework/effect/TQEffectInterface.h"
#include "framework/runner/TQEffectFactory.h"
#include "framework/runner/TQEffectRunner.h"
#include "lv2/buf-size/buf-size.h"
#include "lv2/options/options.h"
#include "lv2/urid/urid.h"

namespace {

const LV2_URID_Map* findMap(const LV2_Feature* const* features) {
    // Takes the first urid:map feature that has data; a null features list finds nothing.
    for (const LV2_Feature* const* f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp((*f)->URI, LV2_URID__map) == 0 && (*f)->data != nullptr)
            return static_cast<const LV2_URID_Map*>((*f)->data);
    return nullptr;
}

// The host's maximum block length, else its nominal one, else a default; within [1, kMaxBlock].
int32_t blockSizeFromOptions(const LV2_Feature* const* features, const LV2URIDs& urids) {
    int32_t maximum = 0;
    int32_t nominal = 0;
    for (const LV2_Feature* const* f = features; f != nullptr && *f != nullptr; ++f) {
        if (std::strcmp((*f)->URI, LV2_OPTIONS__options) != 0 || (*f)->data == nullptr) continue;
        // The options array ends at an entry whose key is 0.
        for (const auto* o = static_cast<const LV2_Options_Option*>((*f)->data); o->key != 0; ++o) {
            // Only 32-bit atom:Int values are read; other options are ignored.
            if (o->value == nullptr || o->type != urids.atomInt || o->size != sizeof(int32_t)) continue;
            int32_t value;
            std::memcpy(&value, o->value, sizeof value);
            if (o->key == urids.maxBlockLength) maximum = value;
            if (o->key == urids.nominalBlockLength) nominal = value;
        }
    }
    // Maximum before nominal before the default; a non-positive value counts as absent. E.g.
    // maximum 0 and nominal 512 give 512; a maximum of 16384 is cut to 8192.
    const int32_t wanted = maximum > 0 ? maximum : (nominal > 0 ? nominal : LV2Plugin::kDefaultBlock);
    return wanted < LV2Plugin::kMaxBlock ? wanted : LV2Plugin::kMaxBlock;
}

// Control values are compared by bit pattern, so 0.0 and -0.0 differ and an unchanged NaN compares
// equal to itself.
uint32_t bitsOf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace

// For a host that maps no URIs (lilv's lv2apply): numbers of the plug-in's own. Such a host sends no
// events and keeps no state, so they only need to be distinct. Instantiation thread only.
struct LV2Plugin::PrivateMap {
    std::vector<std::string> uris;
    LV2_URID_Map feature{this, &PrivateMap::map};
    // Linear search returning index plus one, so no URI gets 0, which LV2 reserves for no URID;
    // the same URI always gets the same number.
    static LV2_URID map(LV2_URID_Map_Handle handle, const char* uri) {
        auto& self = *static_cast<PrivateMap*>(handle);
        for (size_t i = 0; i < self.uris.size(); ++i)
            if (self.uris[i] == uri) return static_cast<LV2_URID>(i + 1);
        self.uris.emplace_back(uri);
        return static_cast<LV2_URID>(self.uris.size());
    }
};

LV2Plugin* LV2Plugin::create(LV2Identity::Variant variant, double sampleRate, const char* bundlePath,
                             const LV2_Feature* const* features) {
    // Written as a negated range test so that a NaN rate is refused as well.
    if (!(sampleRate >= kMinSampleRate && sampleRate <= kMaxSampleRate)) return nullptr;
    std::unique_ptr<PrivateMap> privateMap;
    const LV2_URID_Map* map = findMap(features);
    if (map == nullptr || map->map == nullptr) {
        privateMap.reset(new (std::nothrow) PrivateMap);
        if (privateMap == nullptr) return nullptr;
        // map_ copies this feature struct, whose handle points at the private map, so the private
        // map is moved into the plugin below to live as long as it.
        map = &privateMap->feature;
    }
    // Used here only to read the options; the plugin builds its own urids_ from the same map.
    const LV2URIDs urids(*map);
    auto* plugin = new (std::nothrow)
        LV2Plugin(variant, sampleRate, bundlePath, *map, blockSizeFromOptions(features, urids));
    if (plugin == nullptr) return nullptr;
    plugin->privateMap_ = std::move(privateMap);
    // allocate fails when the effect was not made or refuses the channel configuration; the
    // half-built plugin is then deleted.
    if (!plugin->allocate()) {
        delete plugin;
        return nullptr;
    }
    return plugin;
}

// The layout has no parameters until allocate() knows the effect's counts.
LV2Plugin::LV2Plugin(LV2Identity::Variant variant, double sampleRate, const char* bundlePath,
                     const LV2_URID_Map& map, int32_t blockSize)
    : variant_(variant), sampleRate_(sampleRate), bundlePath_(bundlePath != nullptr ? bundlePath : ""),
      map_(map), urids_(map), blockSize_(blockSize),
      runner_(std::make_unique<TQEffectRunner>(TQCreateProductEffect())),
      layout_(LV2Identity::mainChannels(variant), 0, 0) {}

bool LV2Plugin::allocate() {
    TQEffectInterface* effect = runner_->effect();
    if (effect == nullptr) return false;
    const int32_t channels = LV2Identity::mainChannels(variant_);
    layout_ = LV2PortLayout(channels, effect->getNumParameters(), effect->getNumOutputParameters());
    // Sized by the layout's parameter count, so it must come after the layout.
    hostInterface_ = std::make_unique<LV2HostInterface>(*runner_, layout_.parameters);
    effect->attachHost(hostInterface_.get());
    stateKey_ = map_.map(map_.handle, LV2Identity::stateKeyURI(*effect).c_str());
    locksKey_ = map_.map(map_.handle, LV2Identity::locksKeyURI(*effect).c_str());
    midiMapKey_ = map_.map(map_.handle, LV2Identity::midiMapKeyURI(*effect).c_str());
    if (!effect->setChannelConfig(channels, channels)) return false;
    // The block size chosen in create(), at most kMaxBlock, which also sizes the work buffers
    // below.
    effect->setSampleRateAndBlockSize(blockSize_, static_cast<float>(sampleRate_));

    const auto channelCount = static_cast<size_t>(channels);
    const auto parameterCount = static_cast<size_t>(layout_.parameters);
    mainInputs_.assign(channelCount, nullptr);
    keyInputs_.assign(channelCount, nullptr);
    outputs_.assign(channelCount, nullptr);
    controls_.assign(parameterCount, nullptr);
    meters_.assign(static_cast<size_t>(layout_.meters), nullptr);
    portValues_ = std::make_unique<LV2PortValues>(*effect);
    // The effect starts at its defaults: a port holding one has nothing new to say.
    takenControlBits_ = std::make_unique<std::atomic<uint32_t>[]>(parameterCount);
    beforeRestoreBits_ = std::make_unique<std::atomic<uint32_t>[]>(parameterCount);
    restoredBits_ = std::make_unique<std::atomic<uint32_t>[]>(parameterCount);
    for (int32_t i = 0; i < layout_.parameters; ++i)
        takenControlBits_[static_cast<size_t>(i)].store(
            bitsOf(portValues_->toPort(i, effect->getParameter(i))));
    // One output buffer per channel; outputPointers_ keep pointing at them, while inputPointers_
    // holds main then key channels and is filled for each piece.
    work_.assign(channelCount, std::vector<float>(static_cast<size_t>(blockSize_), 0.0f));
    silence_.assign(static_cast<size_t>(blockSize_), 0.0f);
    inputPointers_.assign(2 * channelCount, nullptr);
    outputPointers_.assign(channelCount, nullptr);
    for (size_t c = 0; c < channelCount; ++c)
        outputPointers_[c] = work_[c].data();
    return true;
}

LV2Plugin::~LV2Plugin() {
    if (runner_ != nullptr && runner_->effect() != nullptr) {
        // Rendering is stopped and the host detached while the effect still exists.
        runner_->setRenderingPossible(false);
        runner_->effect()->detachHost();
    }
    // The effect goes before the host interface it used.
    runner_.reset();
    hostInterface_.reset();
}

TQEffectInterface* LV2Plugin::effect() const {
    return runner_->effect();
}

void LV2Plugin::connectPort(uint32_t port, void* data) {
    // A port number the layout does not know comes back as None and is ignored.
    const LV2PortLayout::Port what = layout_.at(port);
    const auto n = static_cast<size_t>(what.number);
    switch (what.kind) {
    case LV2PortLayout::Kind::AudioIn:
        mainInputs_[n] = static_cast<const float*>(data);
        break;
    case LV2PortLayout::Kind::KeyIn:
        keyInputs_[n] = static_cast<const float*>(data);
        break;
    case LV2PortLayout::Kind::AudioOut:
        outputs_[n] = static_cast<float*>(data);
        break;
    case LV2PortLayout::Kind::Control:
        controls_[n] = static_cast<const float*>(data);
        break;
    case LV2PortLayout::Kind::Meter:
        meters_[n] = static_cast<float*>(data);
        break;
    case LV2PortLayout::Kind::Light:
        light_ = static_cast<float*>(data);
        break;
    case LV2PortLayout::Kind::Midi:
        events_ = static_cast<const LV2_Atom_Sequence*>(data);
        break;
    case LV2PortLayout::Kind::Latency:
        latency_ = static_cast<float*>(data);
        break;
    case LV2PortLayout::Kind::None:
        break;
    }
}

void LV2Plugin::activate() {
    TQEffectInterface* effect = runner_->effect();
    // As the Audio Unit initialises: formats, channels, reset; then renders may run.
    effect->setSampleRateAndBlockSize(blockSize_, static_cast<float>(sampleRate_));
    effect->setChannelConfig(layout_.channels, layout_.channels);
    // The runner is reset before setRenderingPossible lets run() render.
    runner_->hostReset();
    runner_->setRenderingPossible(true);
}

void LV2Plugin::deactivate() {
    runner_->setRenderingPossible(false);
}

void LV2Plugin::noteRestore() {
    TQEffectInterface& effect = *runner_->effect();
    for (int32_t i = 0; i < layout_.parameters; ++i) {
        const auto n = static_cast<size_t>(i);
        if (controls_[n] == nullptr) continue;
        // For each connected port, records what it held before the restore and the port form of
        // the value the effect now holds; unconnected ports take no part.
        beforeRestoreBits_[n].store(bitsOf(*controls_[n]));
        restoredBits_[n].store(bitsOf(portValues_->toPort(i, effect.getParameter(i))));
    }
    // Set after both arrays are filled; the next applyControlPorts or pendingControls settles the
    // comparison.
    restoreToSettle_.store(true);
}

// Hosts either set the ports to a restored state's values afterwards (lilv does, with a preset's
// or session's port values) or leave them as they were. A port that moved to its restored value
// shows the first kind: then a port still holding its value from before was written back by the
// user and counts; otherwise it is a leftover and the restore wins.
bool LV2Plugin::hostFollowedRestore() const {
    for (size_t n = 0; n < static_cast<size_t>(layout_.parameters); ++n) {
        if (controls_[n] == nullptr) continue;
        const uint32_t bits = bitsOf(*controls_[n]);
        const uint32_t before = beforeRestoreBits_[n].load();
        // A single port that left its old value for exactly the restored one decides for every
        // port.
        if (bits != before && bits == restoredBits_[n].load()) return true;
    }
    return false;
}

uint32_t LV2Plugin::takenBits(size_t n, bool settling, bool followed) const {
    // Outside settling this is the last value taken; while settling it is the restored value if
    // the host followed the restore, else the pre-restore value, so a leftover port matches and is
    // not applied.
    if (!settling) return takenControlBits_[n].load();
    return followed ? restoredBits_[n].load() : beforeRestoreBits_[n].load();
}

void LV2Plugin::applyControlPorts() {
    TQEffectInterface& effect = *runner_->effect();
    // exchange clears the flag, so settling happens once per restore.
    if (restoreToSettle_.exchange(false)) {
        const bool followed = hostFollowedRestore();
        // With followed true, a port still at its pre-restore value now differs from its baseline
        // and is applied below as the user's write.
        for (size_t n = 0; n < static_cast<size_t>(layout_.parameters); ++n)
            if (controls_[n] != nullptr) takenControlBits_[n].store(takenBits(n, true, followed));
    }
    for (int32_t i = 0; i < layout_.parameters; ++i) {
        const auto n = static_cast<size_t>(i);
        if (controls_[n] == nullptr) continue;
        const float value = *controls_[n];
        const uint32_t bits = bitsOf(value);
        // Stores the new bits and skips a port whose bits match the last taken, so each value is
        // applied only on the run in which it changes.
        if (takenControlBits_[n].exchange(bits) == bits) continue;
        // A port that now says what the effect already holds (the same step, say) changes
        // nothing: converting back could move the stored value by a rounding step.
        if (portValues_->toPort(i, effect.getParameter(i)) == value) continue;
        // The port's plain value is converted to the effect's normalised form.
        effect.setParameter(i, portValues_->toNormalised(i, value), true);
    }
}

bool LV2Plugin::pendingControls(std::vector<uint32_t>& bits, std::vector<uint8_t>& pending) const {
    const auto count = static_cast<size_t>(layout_.parameters);
    // Both vectors are reset to the parameter count; unconnected ports stay 0 and never count as
    // pending.
    bits.assign(count, 0);
    pending.assign(count, 0);
    const bool settling = restoreToSettle_.load();
    // The same baseline that applyControlPorts would choose, but the flag stays set and nothing is
    // stored.
    const bool followed = settling && hostFollowedRestore();
    bool any = false;
    for (size_t n = 0; n < count; ++n) {
        if (controls_[n] == nullptr) continue;
        bits[n] = bitsOf(*controls_[n]);
        pending[n] = takenBits(n, settling, followed) != bits[n] ? 1 : 0;
        any = any || pending[n] != 0;
    }
    return any;
}

void LV2Plugin::midi(const LV2Events::MidiMessage& message, uint32_t frame) {
    // frame is the event's offset within the whole run() call, already clamped by LV2Events::read.
    runner_->handleMidi(message.status, message.channel, message.data1, message.data2, frame);
}

void LV2Plugin::position(const LV2Events::TimePosition& position) {
    // Any position, even an empty one, stops run() from assuming playback.
    timelineKnown_ = true;
    // Any non-zero speed counts as playing.
    if (position.hasSpeed) runner_->followTransport(position.speed != 0.0);
    // Updated before use, so a position that brings a new meter has its beat computed with it;
    // otherwise the last known value, 4 at first, is used.
    if (position.hasBeatsPerBar && position.beatsPerBar > 0.0) beatsPerBar_ = position.beatsPerBar;
    if (position.hasTempo && position.hasBar && position.hasBarBeat)
        runner_->followBeatAndTempo(position.bar * beatsPerBar_ + position.barBeat, position.tempo);
    // The range keeps the conversion to uint32_t defined.
    if (position.hasBeatsPerBar && position.hasBeatUnit && position.beatUnit >= 1.0 &&
        position.beatUnit <= 4294967295.0)
        runner_->followTimeSignature(static_cast<float>(position.beatsPerBar),
                                     static_cast<uint32_t>(position.beatUnit));
}

void LV2Plugin::processPiece(uint32_t offset, int32_t frames) {
    const auto channels = static_cast<size_t>(layout_.channels);
    // The effect reads main channels then key channels; a port the host left unconnected reads silence.
    for (size_t c = 0; c < channels; ++c) {
        // offset moves into the host's buffers for this piece; silence_ is blockSize_ floats long,
        // enough for any piece.
        inputPointers_[c] =
            const_cast<float*>(mainInputs_[c] != nullptr ? mainInputs_[c] + offset : silence_.data());
        inputPointers_[channels + c] =
            const_cast<float*>(keyInputs_[c] != nullptr ? keyInputs_[c] + offset : silence_.data());
    }
    // The effect writes into the work buffers, not into the host's outputs.
    runner_->processBlock(inputPointers_.data(), outputPointers_.data(), layout_.channels, frames, false);
    // An unconnected output is skipped; its work buffer is overwritten by the next piece.
    for (size_t c = 0; c < channels; ++c)
        if (outputs_[c] != nullptr)
            std::memcpy(outputs_[c] + offset, work_[c].data(), sizeof(float) * static_cast<size_t>(frames));
}

void LV2Plugin::writeOutputPorts() {
    TQEffectInterface& effect = *runner_->effect();
    for (int32_t m = 0; m < layout_.meters; ++m) {
        float* port = meters_[static_cast<size_t>(m)];
        if (port == nullptr) continue;
        // Non-finite meter values are written as 0.
        const float value = effect.getOutputValue(m);
        *port = std::isfinite(value) ? value : 0.0f;
    }
    if (light_ != nullptr) {
        // The light state is clamped to 0, 1 or 2.
        const int32_t state = effect.getLightState(0);
        *light_ = static_cast<float>(state < 0 ? 0 : (state > 2 ? 2 : state));
    }
    // The host reads the delay after every run, so a changed setting is announced at once.
    if (latency_ != nullptr) *latency_ = static_cast<float>(std::max(effect.getLatencySamples(), 0));
}

void LV2Plugin::run(uint32_t frames) {
    // The scope spans the whole call, control and event handling included.
    const TQEffectRunner::RenderScope scope(*runner_, false);
    // Marks this thread as the render thread, so ParameterChanged ignores changes made during
    // run().
    hostInterface_->beginRender();
    // The host's values hold from the start of the call, the first one included.
    applyControlPorts();
    runner_->beginBlocks();
    // Every event of the call is delivered before any audio is processed, each with its frame
    // offset.
    LV2Events::read(events_, urids_, frames, *this);
    // A host that tells nothing about its transport counts as playing.
    if (!timelineKnown_) runner_->followTransport(true);
    uint32_t done = 0;
    // A call with 0 frames still runs one empty piece; 3000 frames with blockSize_ 1024 run as
    // 1024, 1024 and 952.
    do {
        const uint32_t left = frames - done;
        const auto piece = static_cast<int32_t>(left < static_cast<uint32_t>(blockSize_) ? left : blockSize_);
        processPiece(done, piece);
        done += static_cast<uint32_t>(piece);
    } while (done < frames);
    writeOutputPorts();
    // Cleared so that changes made after run() returns are marked again.
    hostInterface_->endRender();
}
