#pragma once

#include <cstdint>
#include <string>

class TQEffectInterface;

// The names under which hosts know the LV2 plug-ins. Stored sessions refer to them: they are made
// from the effect's short name and the vendor's product address, never from anything that changes
// between versions.
namespace LV2Identity {

enum class Variant { Stereo, Mono };
constexpr int32_t kVariants = 2;

// The base of every URI, e.g. "https://www.vendor.com/plugins/shortname/lv2".
std::string baseURI(TQEffectInterface& effect);
std::string pluginURI(TQEffectInterface& effect, Variant variant);
std::string uiURI(TQEffectInterface& effect);
// The state key that carries the effect's state chunk.
std::string stateKeyURI(TQEffectInterface& effect);
// The state keys of the parameter locks and the controller map.
std::string locksKeyURI(TQEffectInterface& effect);
std::string midiMapKeyURI(TQEffectInterface& effect);
std::string presetURI(TQEffectInterface& effect, int32_t preset);
// The bundle's folder name and its binary's file name.
std::string bundleName(TQEffectInterface& effect);
std::string binaryName(TQEffectInterface& effect);

int32_t mainChannels(Variant variant);
const char* variantName(Variant variant);
Variant variantAt(int32_t index);

} // namespace LV2Identity
