/*
 * Builds the URIs and file names by which hosts and sessions know the plug-ins, from the product
 * address and the effect's short name. Every URI extends baseURI with a fragment or a path, and
 * the variant helpers map the two variants to channel counts, names and indices.
 */
#include "adapters/lv2/LV2Identity.h"

#include <cctype>

#include "framework/base/TQAsciiCase.h"
#include "framework/effect/TQEffectInterface.h"
#include "framework/info/TQProductInfo.h"

namespace LV2Identity {

namespace {

// Keeps only ASCII letters and digits, lowered: "Tape Q-1" becomes "tapeq1"; a null name gives an
// empty string.
std::string lowerCase(const char* text) {
    std::string result;
    for (const char* c = text; c != nullptr && *c != '\0'; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)) != 0) result += TQAsciiLower(*c);
    return result;
}

} // namespace

std::string baseURI(TQEffectInterface& effect) {
    return std::string(kTQProductListBaseURL) + lowerCase(effect.getShortName()) + "/lv2";
}

std::string pluginURI(TQEffectInterface& effect, Variant variant) {
    return baseURI(effect) + (variant == Variant::Stereo ? "#stereo" : "#mono");
}

std::string uiURI(TQEffectInterface& effect) {
    return baseURI(effect) + "#ui";
}

std::string stateKeyURI(TQEffectInterface& effect) {
    return baseURI(effect) + "#stateChunk";
}

std::string locksKeyURI(TQEffectInterface& effect) {
    return baseURI(effect) + "#parameterLocks";
}

std::string midiMapKeyURI(TQEffectInterface& effect) {
    return baseURI(effect) + "#controllerMap";
}

std::string presetURI(TQEffectInterface& effect, int32_t preset) {
    // Preset indices are zero-based and URIs one-based: preset 0 is .../preset/1.
    return baseURI(effect) + "/preset/" + std::to_string(preset + 1);
}

std::string bundleName(TQEffectInterface& effect) {
    return std::string(effect.getShortName()) + ".lv2";
}

std::string binaryName(TQEffectInterface& effect) {
    return std::string(effect.getShortName()) + ".so";
}

int32_t mainChannels(Variant variant) {
    return variant == Variant::Stereo ? 2 : 1;
}

const char* variantName(Variant variant) {
    return variant == Variant::Stereo ? "Stereo" : "Mono";
}

Variant variantAt(int32_t index) {
    // Index 0 is Stereo; every other index, out-of-range ones included, gives Mono.
    return index == 0 ? Variant::Stereo : Variant::Mono;
}

} // namespace LV2Identity
