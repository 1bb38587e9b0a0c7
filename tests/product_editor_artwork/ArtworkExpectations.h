#pragma once

#include <string>
#include <vector>

// What the editor asks of the artwork: each image it loads and its frame count.
struct EditorImage {
    std::string file;
    int frames;
};

inline const std::vector<EditorImage>& editorImages() {
    static const std::vector<EditorImage> images = {
        {"Background.png", 1},
        {"MeterVU.png", 91},
        {"LightsInOut.png", 2},
        {"LightsTransformer.png", 3},
        {"LightsMeter.png", 3},
        {"SwitchTransformer.png", 3},
        {"KnobSmall3Left.png", 3},
        {"KnobSmall3Right.png", 3},
        {"KnobSmall6Left.png", 6},
        {"KnobSmall6Right.png", 6},
        {"KnobMedium6Left.png", 6},
        {"KnobMedium6Right.png", 6},
        {"KnobMedium24Left.png", 24},
        {"KnobMedium24Right.png", 24},
        {"KnobBig24Left.png", 24},
        {"KnobBig24Right.png", 24},
        {"Switch.png", 2},
        {"LightsMode.png", 2},
        {"MeterEye.png", 16},
        {"KnobTiny2.png", 2},
        {"About.png", 1},
        {"Mix.png", 1},
        {"SideChain.png", 1},
        {"keyInToolbar.png", 2},
    };
    return images;
}

inline std::string artworkPath(const std::string& file) {
    return std::string(VMC_PANEL_ARTWORK_DIR) + "/" + file;
}

// The toolkit's knob: start angle a/2 + 90 degrees and range -a, counter-clockwise from three o'clock;
// returned clockwise from twelve o'clock, as the scales are printed.
inline double toolkitKnobDegrees(double rangeDegrees, double value) {
    const double start = rangeDegrees / 2 + 90;
    const double alpha = start - value * rangeDegrees;
    return 90 - alpha;
}
