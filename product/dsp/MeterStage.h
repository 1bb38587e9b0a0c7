#pragma once

#include "product/dsp/ContextView.h"
#include "product/dsp/KernelMath.h"
#include "product/dsp/LaneVector.h"

// Metering: the output level follower and the two VU needles (mass, spring, damping, end stop)
// stepped at the sample rate.
namespace VelmoranMC::Kernel {

struct LevelFollower {
    float level = 0.0f;
    float charge = 0.0f;
    float leak = 0.0f;

    void load(const ContextView& view) {
        level = view.output(Layout::kOutLevelFollower);
        charge = view.constant(Layout::kStaticFollowerCharge);
        leak = view.constant(Layout::kStaticFollowerLeak);
    }

    // average: the signed channel average of the wet signal of this frame.
    void process(float average) { level = level - level * leak + atLeast(average - level, 0.0f) * charge; }

    void store(ContextView& view) const { view.setOutput(Layout::kOutLevelFollower, finiteOr(level, 0.0f)); }
};

struct Needle {
    float position = 0.0f;
    float velocity = 0.0f;
    float floor = 0.0f;
    float endStop = 0.0f;
    float step = 0.0f;
    float damping = 0.0f;

    void load(const ContextView& view, int meter) {
        using namespace Layout;
        position = view.output(kOutNeedlePosition + meter);
        velocity = view.output(kOutNeedleVelocity + meter);
        floor = view.constant(kStaticNeedleFloor);
        endStop = view.constant(kStaticNeedleEndStop);
        step = view.constant(kStaticNeedleStep);
        damping = view.constant(kStaticNeedleDamping);
    }

    void process(float source) {
        position = position + velocity * step;
        if (position > endStop) {
            velocity = 0.0f;
        } else {
            velocity = velocity + (atLeast(magnitude(source), floor) - position - velocity * damping) * step;
        }
        position = atMost(position, endStop);
    }

    // The working position and velocity persist; the position is also published for the effect.
    void store(ContextView& view, int meter) const {
        using namespace Layout;
        const float p = finiteOr(position, 0.0f);
        view.setOutput(kOutNeedlePosition + meter, p);
        view.setOutput(kOutNeedlePublished + meter, p);
        view.setOutput(kOutNeedleVelocity + meter, finiteOr(velocity, 0.0f));
    }
};

// Both needles in one vector, needle 1 in lane 0 and needle 2 in lane 1, each lane stepped
// exactly as Needle steps its needle (the end stop's branch is a select).
struct NeedlePair {
    Float4 position{};
    Float4 velocity{};
    Float4 floor{};
    Float4 endStop{};
    Float4 step{};
    Float4 damping{};

    void load(const ContextView& view) {
        using namespace Layout;
        position = Float4{view.output(kOutNeedlePosition), view.output(kOutNeedlePosition + 1), 0.0f, 0.0f};
        velocity = Float4{view.output(kOutNeedleVelocity), view.output(kOutNeedleVelocity + 1), 0.0f, 0.0f};
        floor = broadcast<Float4>(view.constant(kStaticNeedleFloor));
        endStop = broadcast<Float4>(view.constant(kStaticNeedleEndStop));
        step = broadcast<Float4>(view.constant(kStaticNeedleStep));
        damping = broadcast<Float4>(view.constant(kStaticNeedleDamping));
    }

    // source: meter 1's source in lane 0, meter 2's in lane 1.
    void process(Float4 source) {
        position = position + velocity * step;
        const Float4 moved =
            velocity + (atLeast(magnitude(source), floor) - position - velocity * damping) * step;
        velocity = position > endStop ? Float4{} : moved;
        position = atMost(position, endStop);
    }

    void store(ContextView& view) const {
        using namespace Layout;
        for (int meter = 0; meter < 2; ++meter) {
            const float p = finiteOr(position[meter], 0.0f);
            view.setOutput(kOutNeedlePosition + meter, p);
            view.setOutput(kOutNeedlePublished + meter, p);
            view.setOutput(kOutNeedleVelocity + meter, finiteOr(velocity[meter], 0.0f));
        }
    }
};

// Meter Select of meter m (0 or 1); any value other than the two gain sources reads the output.
inline int32_t meterSelect(const ContextView& view, int meter) {
    const int32_t select = view.constantInt(Layout::kStaticMeterSelect + meter);
    return select == Layout::kMeterOptical || select == Layout::kMeterDiscrete ? select
                                                                               : Layout::kMeterOutput;
}

// Meters at rest: gain meters at 0 VU (no reduction), output meters at 0, nothing moving.
inline void restMeters(ContextView& view) {
    using namespace Layout;
    for (int meter = 0; meter < 2; ++meter) {
        const float rest = meterSelect(view, meter) == kMeterOutput ? 0.0f : 1.0f;
        view.setOutput(kOutNeedlePublished + meter, rest);
        view.setOutput(kOutNeedlePosition + meter, rest);
        view.setOutput(kOutNeedleVelocity + meter, 0.0f);
    }
    view.setOutput(kOutLevelFollower, 0.0f);
}

} // namespace VelmoranMC::Kernel
