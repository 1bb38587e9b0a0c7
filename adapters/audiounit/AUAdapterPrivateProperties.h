#pragma once

#include <cstdint>

// The adapter's private global-scope properties, for hosts that know them; read only. This header
// stands alone so that such a host needs nothing else of the adapter.

// The adapter object itself, for the editor view of this bundle (an AUAdapter*).
constexpr uint32_t kAUAdapterObjectProperty = 64000;

// The linear gain each of the effect's two gain stages applies, per channel (an AUAdapterStageGains),
// as the effect publishes it (TQStageGainOutput); 1 is no reduction, and so reads anything outside
// (0, 1], which is what an effect without such stages answers.
constexpr uint32_t kAUAdapterStageGainsProperty = 64001;

// The framework's plug-in information report of this instance (a CFStringRef the caller releases).
constexpr uint32_t kAUAdapterInfoReportProperty = 64002;

struct AUAdapterStageGains {
    float stage1[2]; // channels 1 and 2; a mono instance repeats channel 1
    float stage2[2];
};
