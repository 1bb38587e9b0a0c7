/*
 * Implements the test host. UridMap assigns URIDs, and LilvHost is one process-wide lilv world
 * with cached URI nodes. LV2Instance instantiates a plug-in with URID map, URID unmap and a
 * max-block option, and connects every port to buffers it owns. SequenceBuilder writes atom
 * sequences byte by byte, so tests can also build inconsistent ones. Events are staged by
 * setEvents and copied into the atom port buffer by loadEvents, and runOnce does both before
 * running. State goes either through the LV2 state interface, with callbacks that store into and
 * read from a StateValues map, or through lilv_state with port-value callbacks.
 */
#include "LilvHost.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/effect/TQEffectInterface.h"
#include "framework/runner/TQEffectFactory.h"
#include "lv2/buf-size/buf-size.h"
#include "lv2/midi/midi.h"
#include "lv2/state/state.h"

// UridMap ----------------------------------------------------------------------------------------

UridMap::UridMap() {
    // The handles store this, so the callbacks stay tied to this object's address; the lambdas
    // capture nothing and convert to plain function pointers.
    map_.handle = this;
    map_.map = [](LV2_URID_Map_Handle handle, const char* uri) {
        return static_cast<UridMap*>(handle)->map(uri);
    };
    unmap_.handle = this;
    unmap_.unmap = [](LV2_URID_Unmap_Handle handle, LV2_URID urid) {
        return static_cast<UridMap*>(handle)->unmap(urid);
    };
}

// Ids start at 1 and follow first-seen order: the first URI gets 1, the second 2, and a repeated
// URI returns its existing id.
LV2_URID UridMap::map(const char* uri) {
    const auto found = ids_.find(uri);
    if (found != ids_.end()) return found->second;
    uris_.emplace_back(uri);
    const auto id = static_cast<LV2_URID>(uris_.size());
    ids_.emplace(uri, id);
    return id;
}

const char* UridMap::unmap(LV2_URID urid) const {
    // 0 and any id above the count give nullptr.
    return urid >= 1 && urid <= uris_.size() ? uris_[urid - 1].c_str() : nullptr;
}

// LilvHost ---------------------------------------------------------------------------------------

LilvHost& LilvHost::get() {
    // A function-local static, created on the first call and shared for the rest of the process.
    static LilvHost host;
    return host;
}

LilvHost::LilvHost() {
    // LV2_PATH is set before the world loads, so lilv searches the build's directory first and
    // then /usr/lib/lv2.
    setenv("LV2_PATH", (std::string(VMC_LV2_DIR) + ":/usr/lib/lv2").c_str(), 1);
    world_ = lilv_world_new();
    lilv_world_load_all(world_);
}

LilvHost::~LilvHost() {
    for (auto& [uri, node] : nodes_)
        lilv_node_free(node);
    lilv_world_free(world_);
}

LilvNode* LilvHost::node(const char* uri) {
    // Nodes are cached per URI and freed in the destructor, so callers must not free them.
    auto& node = nodes_[uri];
    if (node == nullptr) node = lilv_new_uri(world_, uri);
    return node;
}

std::string LilvHost::uri(LV2Identity::Variant variant) {
    // Each call creates a product effect only to derive the URI.
    std::unique_ptr<TQEffectInterface> effect(TQCreateProductEffect());
    return LV2Identity::pluginURI(*effect, variant);
}

std::string LilvHost::stateKey() {
    std::unique_ptr<TQEffectInterface> effect(TQCreateProductEffect());
    return LV2Identity::stateKeyURI(*effect);
}

std::string LilvHost::locksKey() {
    std::unique_ptr<TQEffectInterface> effect(TQCreateProductEffect());
    return LV2Identity::locksKeyURI(*effect);
}

std::string LilvHost::midiMapKey() {
    std::unique_ptr<TQEffectInterface> effect(TQCreateProductEffect());
    return LV2Identity::midiMapKeyURI(*effect);
}

const LilvPlugin* LilvHost::plugin(LV2Identity::Variant variant) {
    // nullptr when no plug-in has that URI.
    return lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), node(uri(variant).c_str()));
}

// LV2Instance ------------------------------------------------------------------------------------

LV2Instance::LV2Instance(LV2Identity::Variant variant, int32_t maxBlock, double rate)
    : plugin_(LilvHost::get().plugin(variant)), channels_(LV2Identity::mainChannels(variant)),
      maxBlock_(maxBlock), atomBuffer_(1024, 0), blockLength_(maxBlock) {
    // Without a plug-in, instance_ stays null and nothing is connected.
    if (plugin_ == nullptr) return;
    UridMap& urids = LilvHost::get().urids();
    // The only option is maxBlockLength as an Int pointing at blockLength_; the entry after it,
    // with key 0 and a null value, ends the list.
    options_[0] = {LV2_OPTIONS_INSTANCE,
                   0,
                   urids.map(LV2_BUF_SIZE__maxBlockLength),
                   sizeof(int32_t),
                   urids.map(LV2_ATOM__Int),
                   &blockLength_};
    options_[1] = {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr};
    mapFeature_ = {LV2_URID__map, urids.mapFeature()};
    unmapFeature_ = {LV2_URID__unmap, urids.unmapFeature()};
    optionsFeature_ = {LV2_OPTIONS__options, options_};
    features_[0] = &mapFeature_;
    features_[1] = &unmapFeature_;
    features_[2] = &optionsFeature_;
    // The feature list is null-terminated.
    features_[3] = nullptr;
    // Instantiation can fail, for example at the rates DiscoveryTest expects to be refused.
    instance_ = lilv_plugin_instantiate(plugin_, rate, features_);
    if (instance_ == nullptr) return;

    const uint32_t ports = lilv_plugin_get_num_ports(plugin_);
    controls_.assign(ports, 0.0f);
    // Room for any block the tests hand over, whatever the plug-in was told.
    audio_.assign(ports, std::vector<float>(kMaxHostBlock, 0.0f));
    LilvHost& host = LilvHost::get();
    LilvNode* audioClass = host.node(LILV_URI_AUDIO_PORT);
    LilvNode* atomClass = host.node(LV2_ATOM__AtomPort);
    for (uint32_t i = 0; i < ports; ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin_, i);
        if (lilv_port_is_a(plugin_, port, audioClass)) {
            lilv_instance_connect_port(instance_, i, audio_[i].data());
        } else if (lilv_port_is_a(plugin_, port, atomClass)) {
            // All atom ports share the one atom buffer.
            lilv_instance_connect_port(instance_, i, atomBuffer_.data());
        } else {
            LilvNode* defaultValue = nullptr;
            lilv_port_get_range(plugin_, port, &defaultValue, nullptr, nullptr);
            // Controls start at the port's default, or at 0 when it has none.
            if (defaultValue != nullptr) controls_[i] = lilv_node_as_float(defaultValue);
            lilv_node_free(defaultValue);
            lilv_instance_connect_port(instance_, i, &controls_[i]);
        }
    }
    // Stages an empty sequence, so the first loadEvents copies a well-formed sequence even if
    // setEvents is never called.
    setEvents({});
    lilv_instance_activate(instance_);
}

LV2Instance::~LV2Instance() {
    if (instance_ == nullptr) return;
    lilv_instance_deactivate(instance_);
    lilv_instance_free(instance_);
}

uint32_t LV2Instance::portIndex(const char* symbol) const {
    LilvNode* node = lilv_new_string(LilvHost::get().world(), symbol);
    const LilvPort* port = lilv_plugin_get_port_by_symbol(plugin_, node);
    lilv_node_free(node);
    // UINT32_MAX for an unknown symbol, which callers reject by comparing against
    // controls_.size().
    return port != nullptr ? lilv_port_get_index(plugin_, port) : UINT32_MAX;
}

void LV2Instance::setPort(const char* symbol, const void* value, uint32_t size) {
    const uint32_t index = portIndex(symbol);
    // Only float-sized values for known ports are written; anything else is ignored.
    if (index < controls_.size() && size == sizeof(float))
        std::memcpy(&controls_[index], value, sizeof(float));
}

void LV2Instance::setEvents(const std::vector<uint8_t>& sequence) {
    pendingEvents_ = sequence;
    // Empty input becomes a sequence with no events.
    if (pendingEvents_.empty()) pendingEvents_ = SequenceBuilder().build();
}

void LV2Instance::loadEvents() {
    // Clearing first keeps the tail of a longer earlier sequence from surviving; the copy is cut
    // at the buffer's 8192 bytes.
    std::memset(atomBuffer_.data(), 0, atomBuffer_.size() * sizeof(uint64_t));
    std::memcpy(atomBuffer_.data(), pendingEvents_.data(),
                std::min(pendingEvents_.size(), atomBuffer_.size() * sizeof(uint64_t)));
    // Pending events reset to empty, so a later run without setEvents sees no events again.
    setEvents({});
}

void LV2Instance::runPlugin(uint32_t frames) {
    lilv_instance_run(instance_, frames);
}

void LV2Instance::runOnce(uint32_t frames) {
    loadEvents();
    runPlugin(frames);
}

// Block lengths cycle through blocks: 250 frames with {100} run 100, 100, then 50. Each block must
// fit kMaxHostBlock, and main needs channels_ channels. Ports 0 to c-1 take main, c to 2c-1 take
// the key (zeros when it is missing), and 2c to 3c-1 are read out.
Channels LV2Instance::render(const Channels& main, const Channels& key, const std::vector<int32_t>& blocks) {
    const size_t frames = main.empty() ? 0 : main[0].size();
    Channels out(static_cast<size_t>(channels_), std::vector<float>(frames, 0.0f));
    const auto c = static_cast<uint32_t>(channels_);
    size_t done = 0;
    for (size_t b = 0; done < frames; ++b) {
        const size_t count = std::min<size_t>(static_cast<size_t>(blocks[b % blocks.size()]), frames - done);
        for (uint32_t k = 0; k < c; ++k) {
            std::copy_n(main[k].begin() + static_cast<long>(done), count, audio_[k].begin());
            if (k < key.size())
                std::copy_n(key[k].begin() + static_cast<long>(done), count, audio_[c + k].begin());
            else
                std::fill_n(audio_[c + k].begin(), count, 0.0f);
        }
        runOnce(static_cast<uint32_t>(count));
        for (uint32_t k = 0; k < c; ++k)
            std::copy_n(audio_[2 * c + k].begin(), count, out[k].begin() + static_cast<long>(done));
        done += count;
    }
    return out;
}

namespace {

LV2_State_Status storeValue(LV2_State_Handle handle, uint32_t key, const void* value, size_t size,
                            uint32_t type, uint32_t) {
    auto& values = *static_cast<LV2Instance::StateValues*>(handle);
    // A later store under the same key replaces the earlier value.
    values[key] = {type, std::vector<uint8_t>(static_cast<const uint8_t*>(value),
                                              static_cast<const uint8_t*>(value) + size)};
    return LV2_STATE_SUCCESS;
}

const void* retrieveValue(LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type,
                          uint32_t* flags) {
    const auto& values = *static_cast<const LV2Instance::StateValues*>(handle);
    const auto found = values.find(key);
    // A missing key returns nullptr and leaves the outputs untouched.
    if (found == values.end()) return nullptr;
    *size = found->second.bytes.size();
    *type = found->second.type;
    *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    // A present but empty value still has an address.
    static const uint8_t nothing = 0;
    return found->second.bytes.empty() ? &nothing : found->second.bytes.data();
}

const LV2_State_Interface* stateInterface(LilvInstance* instance) {
    return static_cast<const LV2_State_Interface*>(
        lilv_instance_get_extension_data(instance, LV2_STATE__interface));
}

} // namespace

LV2Instance::StateValues LV2Instance::saveValues() {
    StateValues values;
    // With no state interface, or a failed save, the result is an empty map.
    const LV2_State_Interface* state = stateInterface(instance_);
    if (state == nullptr || state->save(lilv_instance_get_handle(instance_), storeValue, &values, 0,
                                        features_) != LV2_STATE_SUCCESS)
        return {};
    return values;
}

int LV2Instance::restoreValues(const StateValues& values) {
    const LV2_State_Interface* state = stateInterface(instance_);
    return state->restore(lilv_instance_get_handle(instance_), retrieveValue,
                          const_cast<StateValues*>(&values), 0, features_);
}

std::vector<uint8_t> LV2Instance::saveChunk() {
    StateValues values = saveValues();
    // With no state-key entry, operator[] inserts an empty value, so the result is an empty
    // vector.
    return values[LilvHost::get().urids().map(LilvHost::get().stateKey().c_str())].bytes;
}

int LV2Instance::restoreChunk(const void* data, size_t size, LV2_URID type, bool present) {
    StateValues values;
    // With present false, restore sees no key at all, which differs from a present but empty
    // value.
    if (present)
        values[LilvHost::get().urids().map(LilvHost::get().stateKey().c_str())] = {
            type, std::vector<uint8_t>(static_cast<const uint8_t*>(data),
                                       static_cast<const uint8_t*>(data) + size)};
    return restoreValues(values);
}

const void* LV2Instance::portValue(const char* symbol, void* self, uint32_t* size, uint32_t* type) {
    auto* instance = static_cast<LV2Instance*>(self);
    const uint32_t index = instance->portIndex(symbol);
    // An unknown symbol gives nullptr.
    if (index >= instance->controls_.size()) return nullptr;
    *size = sizeof(float);
    *type = LilvHost::get().urids().map(LV2_ATOM__Float);
    return &instance->controls_[index];
}

void LV2Instance::setPortValue(const char* symbol, void* self, const void* value, uint32_t size, uint32_t) {
    static_cast<LV2Instance*>(self)->setPort(symbol, value, size);
}

LilvState* LV2Instance::saveState() {
    // Only input control ports are part of a state.
    return lilv_state_new_from_instance(plugin_, instance_, LilvHost::get().urids().mapFeature(), nullptr,
                                        nullptr, nullptr, nullptr, portValue, this,
                                        LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features_);
}

void LV2Instance::restoreState(const LilvState* state) {
    // Each port value is written through setPortValue and setPort.
    lilv_state_restore(state, instance_, setPortValue, this, 0, features_);
}

// SequenceBuilder --------------------------------------------------------------------------------

SequenceBuilder::SequenceBuilder() = default;

SequenceBuilder& SequenceBuilder::midi(int64_t frame, std::vector<uint8_t> bytes) {
    const auto size = static_cast<uint32_t>(bytes.size());
    // The stated size equals the real byte count.
    return raw(frame, LilvHost::get().urids().map(LV2_MIDI__MidiEvent), size, std::move(bytes));
}

SequenceBuilder& SequenceBuilder::raw(int64_t frame, LV2_URID type, uint32_t statedSize,
                                      std::vector<uint8_t> bytes) {
    // The header carries statedSize, which may differ from the bytes actually appended.
    LV2_Atom_Event event{};
    event.time.frames = frame;
    event.body.type = type;
    event.body.size = statedSize;
    const auto* head = reinterpret_cast<const uint8_t*>(&event);
    events_.insert(events_.end(), head, head + sizeof event);
    events_.insert(events_.end(), bytes.begin(), bytes.end());
    while (events_.size() % 8 != 0)
        events_.push_back(0);
    return *this;
}

std::vector<uint8_t> SequenceBuilder::build(int64_t statedSize) const {
    LV2_Atom_Sequence sequence{};
    sequence.atom.type = LilvHost::get().urids().map(LV2_ATOM__Sequence);
    // A negative statedSize means the true size: the 8-byte body plus the events. One 3-byte MIDI
    // event takes 16 + 3 + 5 padding = 24 bytes, so the size is 32.
    sequence.atom.size = statedSize >= 0
                             ? static_cast<uint32_t>(statedSize)
                             : static_cast<uint32_t>(sizeof(LV2_Atom_Sequence_Body) + events_.size());
    sequence.body.unit = LilvHost::get().urids().map(LV2_ATOM__frameTime);
    // The sequence header (atom header plus body) followed by the events.
    std::vector<uint8_t> bytes(sizeof sequence + events_.size());
    std::memcpy(bytes.data(), &sequence, sizeof sequence);
    if (!events_.empty()) std::memcpy(bytes.data() + sizeof sequence, events_.data(), events_.size());
    return bytes;
}
