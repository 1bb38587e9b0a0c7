#pragma once

#include <memory>
#include <string_view>

#include "product/editor/artwork/Canvas.h"

// One painter per kind of image; each returns the whole file's canvas (all frames) in points.
namespace VelmoranMC::PanelArt {

class EffectTexts;

// The turning knobs: "Knob{Small6,Medium6,Medium24,Big24}{Left,Right}.png".
std::unique_ptr<Canvas> paintKnob(std::string_view file);
// Pointer selectors: "KnobSmall3{Left,Right}.png", "KnobTiny2.png".
std::unique_ptr<Canvas> paintSelector(std::string_view file);
// Toggle levers: "Switch.png", "SwitchTransformer.png".
std::unique_ptr<Canvas> paintLever(std::string_view file);
// Jewel lamps: "Lights*.png".
std::unique_ptr<Canvas> paintLamps(std::string_view file);
std::unique_ptr<Canvas> paintVUMeter();
std::unique_ptr<Canvas> paintMagicEye();

struct BackgroundOptions {
    bool legends = true; // without them the plate is mirror-symmetric about x = 512
};
std::unique_ptr<Canvas> paintBackground(const EffectTexts& texts, BackgroundOptions options = {});
std::unique_ptr<Canvas> paintAbout(const EffectTexts& texts);
// "Mix.png", "SideChain.png", "keyInToolbar.png".
std::unique_ptr<Canvas> paintToolbarIcon(std::string_view file);

} // namespace VelmoranMC::PanelArt
