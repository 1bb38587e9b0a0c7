/*
 * Each row is one factory preset, in the order the host indexes them. VelmoranMCPresets.cpp turns
 * every row into normalised parameter values at compile time by looking up each text in the
 * panel's list for that control, and a static_assert stops the build if any text or step is
 * missing from the panel. Mix, Bank, Key In, Hardwire Bypass and the VU reference are not in a
 * row: every preset gets the same fixed values for them.
 */
#pragma once

#include <cstdint>

// The factory presets as the user sees them: value texts of the panel (set 2 repeats set 1 except
// for its meter), the sidechain frequency as its stored normalised value.
namespace VelmoranMC {

// A text matches a list entry by the long form, the part before the newline. For example "Nickel"
// matches "Nickel\nNckl", which is step 2 of 3 and is stored as 2 / (3 - 1) = 1.0.
struct PresetRow {
    const char* name;
    // Matched against the Out/In list: "In" is step 1 and is stored as 1.0, "Out" is step 0 and is
    // stored as 0.0.
    const char* optical;
    // Stored as (shown - 1) / 23, so 11 becomes 10/23, about 0.435. A 0 or a 25 is out of range
    // and fails the build.
    int32_t opticalThreshold; // as shown, 1 to 24
    // Same scale as the threshold: 15 is stored as 14/23.
    int32_t opticalGain;
    const char* discrete;
    int32_t discreteThreshold;
    // One of six ratio texts, stored as step / 5; "2:1" is step 1, so 0.2.
    const char* ratio;
    // "10 ms" is step 4 of the attack list, so 0.8.
    const char* attack;
    // "0.25 s" is step 1, so 0.2; "Dual" is the last step, so 1.0.
    const char* recover;
    int32_t discreteGain;
    const char* sidechainFilter;
    const char* transformer;
    // Goes only to set 1's Meter Select. Together with meter2, these are the only fields that
    // differ between the two sets.
    const char* meter1;
    // Goes only to set 2's Meter Select.
    const char* meter2;
    // "Dual Mono" is step 0 and "Stereo" is step 1, stored as 0.0 and 1.0.
    const char* mode;
    // Copied into the Sidechain HP Freq parameter as it stands, with no lookup or range check. For
    // comparison, the table default 70/646, about 0.108, is 90 Hz.
    float sidechainHPFreq; // normalised; the shown frequency in the comment
};

// getNumFactoryPresets answers this count, and getFactoryPreset answers 0 for any index outside 0
// to count - 1. The array is declared with exactly this many slots, so a new row also needs this
// raised, or the initializer list no longer fits.
inline constexpr int32_t kNumFactoryPresets = 31;

// clang-format off
inline constexpr PresetRow kFactoryPresets[kNumFactoryPresets] = {
    // name                       Optical O Thr O Gain Discr. D Thr Ratio    Attack    Recover   D Gain SC Filt Transformer Meter 1     Meter 2     Mode         SC HP
    {"Acc Gtr Discrete Nickel",   "Out",  11,   15,    "In",  8,    "2:1",   "10 ms",  "0.25 s", 11,    "In",   "Nickel",   "Discrete", "Output",   "Stereo",    0.13135132f}, // 105 Hz
    {"Acc Gtr Optical Nickel",    "In",   11,   15,    "Out", 6,    "4:1",   "1 ms",   "Dual",   13,    "Out",  "Nickel",   "Optical",  "Output",   "Stereo",    0.13683569f}, // 108 Hz
    {"Acc Gtr Two Stage",         "In",   10,   13,    "In",  5,    "4:1",   "1 ms",   "Dual",   6,     "In",   "Nickel",   "Optical",  "Discrete", "Stereo",    0.1353357f},  // 107 Hz
    {"Bass Fingered",             "In",   11,   15,    "In",  7,    "2:1",   "5 ms",   "0.8 s",  12,    "Out",  "Nickel",   "Optical",  "Discrete", "Dual Mono", 0.12485914f}, // 101 Hz
    {"Bass Two Stage",            "In",   10,   15,    "In",  4,    "4:1",   "1 ms",   "Dual",   8,     "Out",  "Iron",     "Optical",  "Discrete", "Stereo",    0.12485914f}, // 101 Hz
    {"Buss Discrete Iron",        "Out",  10,   11,    "In",  10,   "1.2:1", "10 ms",  "0.25 s", 11,    "In",   "Iron",     "Discrete", "Output",   "Stereo",    0.13397633f}, // 107 Hz
    {"Buss Discrete Nickel",      "Out",  8,    12,    "In",  8,    "1.2:1", "30 ms",  "0.25 s", 10,    "In",   "Nickel",   "Discrete", "Output",   "Stereo",    0.13732789f}, // 109 Hz
    {"Buss Dual Mono",            "In",   7,    13,    "In",  11,   "1.2:1", "30 ms",  "0.1 s",  10,    "In",   "Iron",     "Optical",  "Discrete", "Dual Mono", 0.13367164f}, // 106 Hz
    {"Buss Heavy Optical",        "In",   10,   11,    "In",  6,    "1.2:1", "1 ms",   "0.5 s",  10,    "In",   "Nickel",   "Optical",  "Discrete", "Stereo",    0.1357107f},  // 108 Hz
    {"Buss Heavy",                "In",   8,    12,    "In",  11,   "1.2:1", "10 ms",  "0.1 s",  10,    "In",   "Nickel",   "Optical",  "Discrete", "Stereo",    0.13200757f}, // 105 Hz
    {"Buss High Ratio",           "In",   11,   14,    "In",  6,    "4:1",   "5 ms",   "0.25 s", 9,     "In",   "Steel",    "Optical",  "Discrete", "Stereo",    0.1333435f},  // 106 Hz
    {"Buss Medium",               "In",   6,    12,    "In",  12,   "1.2:1", "30 ms",  "0.1 s",  9,     "In",   "Nickel",   "Optical",  "Discrete", "Dual Mono", 0.13327318f}, // 106 Hz
    {"Discr Heavy Low Ratio",     "Out",  7,    12,    "In",  18,   "1.2:1", "30 ms",  "0.1 s",  15,    "In",   "Iron",     "Discrete", "Output",   "Stereo",    0.13369507f}, // 106 Hz
    {"Drums Aggressive Comp",     "In",   9,    13,    "In",  7,    "3:1",   "5 ms",   "0.1 s",  12,    "In",   "Steel",    "Optical",  "Discrete", "Stereo",    0.13369507f}, // 106 Hz
    {"Drums Discrete Iron",       "Out",  10,   11,    "In",  8,    "4:1",   "30 ms",  "Dual",   11,    "In",   "Iron",     "Discrete", "Output",   "Stereo",    0.1352185f},  // 107 Hz
    {"Drums Hard Knee",           "In",   10,   13,    "In",  6,    "4:1",   "1 ms",   "Dual",   13,    "In",   "Iron",     "Optical",  "Discrete", "Stereo",    0.13402319f}, // 107 Hz
    {"Drums Light Groove",        "In",   15,   11,    "In",  11,   "2:1",   "5 ms",   "0.8 s",  13,    "In",   "Steel",    "Optical",  "Discrete", "Dual Mono", 0.13458569f}, // 107 Hz
    {"Drums Smashed",             "In",   13,   15,    "In",  9,    "Flood", "30 ms",  "0.1 s",  11,    "In",   "Nickel",   "Optical",  "Discrete", "Stereo",    0.135406f},   // 107 Hz
    {"Electric Piano",            "In",   14,   12,    "In",  16,   "6:1",   "10 ms",  "0.25 s", 14,    "In",   "Steel",    "Optical",  "Discrete", "Stereo",    0.13346069f}, // 106 Hz
    {"Mastering Discr Steel",     "Out",  11,   15,    "In",  10,   "1.2:1", "30 ms",  "0.1 s",  10,    "In",   "Steel",    "Discrete", "Output",   "Dual Mono", 0.13346069f}, // 106 Hz
    {"Mastering Loud PGM",        "In",   5,    13,    "In",  7,    "1.2:1", "30 ms",  "0.1 s",  6,     "In",   "Steel",    "Optical",  "Discrete", "Dual Mono", 0.13346069f}, // 106 Hz
    {"Mastering Medium PGM",      "In",   7,    13,    "In",  8,    "1.2:1", "30 ms",  "0.1 s",  5,     "In",   "Steel",    "Optical",  "Discrete", "Dual Mono", 0.13346069f}, // 106 Hz
    {"Medium Drum Groove",        "In",   12,   11,    "In",  10,   "3:1",   "10 ms",  "0.1 s",  15,    "In",   "Iron",     "Optical",  "Discrete", "Stereo",    0.13390599f}, // 107 Hz
    {"Optical Pumping",           "In",   20,   16,    "Out", 11,   "6:1",   "0.1 ms", "1.2 s",  19,    "Out",  "Nickel",   "Optical",  "Output",   "Dual Mono", 0.1347263f},  // 107 Hz
    {"Perc Optical Steel",        "In",   13,   10,    "Out", 6,    "4:1",   "1 ms",   "Dual",   13,    "In",   "Steel",    "Optical",  "Output",   "Stereo",    0.1347263f},  // 107 Hz
    {"Punchy and Crunchy",        "In",   22,   19,    "In",  24,   "1.2:1", "30 ms",  "0.1 s",  21,    "In",   "Nickel",   "Optical",  "Discrete", "Stereo",    0.13486692f}, // 107 Hz
    {"Smashed and Pumping",       "In",   17,   19,    "In",  11,   "6:1",   "0.1 ms", "1.2 s",  19,    "Out",  "Steel",    "Optical",  "Discrete", "Stereo",    0.1322888f},  // 105 Hz
    {"Vox Discrete Aggressive",   "Out",  8,    12,    "In",  13,   "3:1",   "5 ms",   "0.8 s",  18,    "In",   "Iron",     "Discrete", "Output",   "Stereo",    0.13390599f}, // 107 Hz
    {"Vox Female",                "In",   10,   13,    "In",  9,    "2:1",   "30 ms",  "Dual",   11,    "Out",  "Nickel",   "Discrete", "Optical",  "Stereo",    0.13423412f}, // 107 Hz
    {"Vox Male",                  "In",   8,    13,    "In",  10,   "2:1",   "30 ms",  "Dual",   11,    "Out",  "Iron",     "Discrete", "Optical",  "Stereo",    0.14056224f}, // 111 Hz
    {"Vox Optical Nickel",        "In",   13,   14,    "Out", 10,   "2:1",   "30 ms",  "Dual",   11,    "Out",  "Nickel",   "Optical",  "Output",   "Stereo",    0.13517161f}, // 107 Hz
};
// clang-format on

} // namespace VelmoranMC
