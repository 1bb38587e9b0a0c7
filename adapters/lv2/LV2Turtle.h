#pragma once

#include <string>

class TQEffectInterface;

// The bundle's Turtle, written from the effect itself at build time so that ports, ranges, value
// texts and presets cannot drift from the code: manifest.ttl, the plug-ins and UI, the presets.
// The effect must be attached to a host; presets() loads each factory preset and puts the effect's
// own state back afterwards.
namespace LV2Turtle {

std::string manifest(TQEffectInterface& effect);
std::string plugins(TQEffectInterface& effect);
std::string presets(TQEffectInterface& effect);

// Writes the three files into the folder; false when one cannot be written.
bool writeBundle(TQEffectInterface& effect, const std::string& folder);

// Helpers, exposed for tests.
std::string escape(const std::string& text);
std::string number(double value);
std::string base64(const unsigned char* data, size_t size);

constexpr const char* kManifestFile = "manifest.ttl";
constexpr const char* kPluginsFile = "plugins.ttl";
constexpr const char* kPresetsFile = "presets.ttl";

} // namespace LV2Turtle
