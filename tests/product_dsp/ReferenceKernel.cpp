/*
 * A literal reference of the kernel. referenceCallback unpacks the context pointers, splits the
 * host's frames at ramp period boundaries, sets each ramp's start and increment at every boundary,
 * and calls kernel on each piece. kernel copies the planar inputs into interleaved buffers (frame
 * n, channel k at n*C+k) and runs each stage over the whole piece before the next. Every stage
 * reads its filter states from the output words and its ramp positions from the start words, then
 * writes them back at the end, so the next piece continues where this one stopped. With the
 * hard-wire bypass ramp below 0.5 and not moving, the stages are skipped, detector and meter
 * states are put at rest and the input passes through.
 */
#include "ReferenceKernel.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "product/dsp/DSPLayout.h"
#include "product/dsp/InverseSqrt.h"
#include "product/dsp/KernelMath.h"
#include "product/dsp/PowerOfTwo.h"

// The kernel written the slow, literal way: each stage runs over the whole sub-block, frame by
// frame and channel by channel, through its own interleaved buffers, before the next stage starts.
// The product's kernel interleaves the stages per frame; both must give the same bits.
namespace VelmoranMC::Testing {

namespace {

using namespace Layout;
using Kernel::atLeast;
using Kernel::atMost;
using Kernel::clampTo;
using Kernel::magnitude;

// Pointers into the context array, taken from its slots 0, 1, 2, 3, 4, 7, 8, 9 and 10 in the order
// listed; all words are 32-bit patterns that the accessors reinterpret as floats or integers. C is
// the first word of env, the channel count.
struct Ctx {
    uint32_t* env;
    uint32_t* control;
    uint32_t* start;
    uint32_t* statics;
    uint32_t* outputs;
    uint32_t* inc;
    uint32_t* target;
    uint32_t* previous;
    uint32_t* weight;
    int C;

    float st(int i) const { return std::bit_cast<float>(statics[i]); }
    int32_t stInt(int i) const { return static_cast<int32_t>(statics[i]); }
    float out(int i) const { return std::bit_cast<float>(outputs[i]); }
    void setOut(int i, float v) { outputs[i] = std::bit_cast<uint32_t>(v); }
    float rampStart(int i) const { return std::bit_cast<float>(start[i]); }
    float rampInc(int i) const { return std::bit_cast<float>(inc[i]); }
    void setRampStart(int i, float v) { start[i] = std::bit_cast<uint32_t>(v); }
};

using Buffer = std::vector<float>;

// Clamps x to [lo, hi] and evaluates c1*u + c2*u^2 + c3*u^3 by Horner's rule. There is no constant
// term, so 0 maps to 0; with c1 = 1, c2 = 0, c3 = -1/3 and limits of ±1, an input of 2 clamps to 1
// and gives 0.667.
float shape(float x, float c1, float c2, float c3, float lo, float hi) {
    const float u = atMost(atLeast(x, lo), hi);
    return ((c3 * u + c2) * u + c1) * u;
}

// First-order lattice over a channel of an interleaved buffer.
void firstOrder(Ctx& c, int coeffBase, int stateIndex, const Buffer& in, Buffer& out, int F) {
    for (int k = 0; k < c.C; ++k) {
        const float v0 = c.st(coeffBase + k), v1 = c.st(coeffBase + c.C + k),
                    k1 = c.st(coeffBase + 2 * c.C + k);
        float s = c.out(stateIndex + k);
        for (int n = 0; n < F; ++n) {
            const float x = in[n * c.C + k];
            const float f = x - k1 * s;
            out[n * c.C + k] = f * v0 + (f * k1 + s) * v1;
            s = f;
        }
        c.setOut(stateIndex + k, s);
    }
}

void transformer(Ctx& c, int b, const Buffer& in, Buffer& out, int F) {
    const int C = c.C;
    for (int k = 0; k < C; ++k) {
        const int hp = kStaticTransformerHighPass + 40 * b, lp = kStaticTransformerLowPass + 40 * b;
        const float hv0 = c.st(hp + k), hv1 = c.st(hp + C + k), hk1 = c.st(hp + 2 * C + k);
        const float v0 = c.st(lp + k), v1 = c.st(lp + C + k), k1 = c.st(lp + 2 * C + k),
                    v2 = c.st(lp + 3 * C + k), k2 = c.st(lp + 4 * C + k);
        const float sens = c.st(kStaticFluxSensitivity + 8 * b + k);
        const float leak = c.st(kStaticFluxLeak);
        const float invFs = c.st(kStaticInverseSampleRate);
        float I = c.out(kOutFlux + 8 * b + k);
        float hs = c.out(kOutTransformerHighPass + 16 * b + k);
        float s1 = c.out(kOutTransformerLowPass + 16 * b + k);
        float s2 = c.out(kOutTransformerLowPass + 16 * b + C + k);
        float g = c.rampStart(kRampStageGain + 8 * b + k);
        const float gi = c.rampInc(kRampStageGain + 8 * b + k);
        for (int n = 0; n < F; ++n) {
            const float x = in[n * C + k];
            const float i2 = I * I;
            const float i4 = i2 * i2;
            const float xs = (1.0f - i4 * i4) * x;
            float f = xs - hk1 * hs;
            const float u = f * hv0 + (f * hk1 + hs) * hv1;
            hs = f;
            f = u - k2 * s1;
            const float gg = f - k1 * s2;
            const float y = gg * v0 + (f * k2 + s1) * v2 + (gg * k1 + s2) * v1;
            s1 = gg * k1 + s2;
            s2 = gg;
            // The ramp is advanced before use, so the first frame of a period already carries
            // start plus one increment; every ramp in this kernel follows that order.
            g = g + gi;
            out[n * C + k] = y * g;
            // The flux integrates the filtered signal before the gain. It changes only after the
            // frame's output, so each frame is scaled by the flux left by the frame before.
            I = I - I * leak + (sens * invFs) * y;
            I = clampTo(I, -1.0f, 1.0f);
        }
        c.setOut(kOutFlux + 8 * b + k, I);
        c.setOut(kOutTransformerHighPass + 16 * b + k, hs);
        c.setOut(kOutTransformerLowPass + 16 * b + k, s1);
        c.setOut(kOutTransformerLowPass + 16 * b + C + k, s2);
        c.setRampStart(kRampStageGain + 8 * b + k, g);
    }
}

// A second-order lattice in place, with one set of coefficients (statics 220 to 224) shared by all
// channels and two state words per channel, the second one C words on.
void detectorLowPass(Ctx& c, Buffer& buf, int F) {
    const float v0 = c.st(220), v1 = c.st(221), k1 = c.st(222), v2 = c.st(223), k2 = c.st(224);
    for (int k = 0; k < c.C; ++k) {
        float s1 = c.out(kOutDetectorLowPass + k), s2 = c.out(kOutDetectorLowPass + c.C + k);
        for (int n = 0; n < F; ++n) {
            const float x = buf[n * c.C + k];
            const float f = x - k2 * s1;
            const float g = f - k1 * s2;
            buf[n * c.C + k] = g * v0 + (f * k2 + s1) * v2 + (g * k1 + s2) * v1;
            s1 = g * k1 + s2;
            s2 = g;
        }
        c.setOut(kOutDetectorLowPass + k, s1);
        c.setOut(kOutDetectorLowPass + c.C + k, s2);
    }
}

// Replaces each side sample with the optical gain. The detected level is the side (or key) signal
// times the threshold ramp, the stage's in ramp and the previous frame's gain, so the detector
// works on the already reduced signal. The light L moves toward the drive by a rate times the
// squared error and is kept at or above a floor. The gain is a reciprocal estimate of L*a + b.
void opticalGain(Ctx& c, Buffer& side, const Buffer& key, int F) {
    const int C = c.C;
    for (int k = 0; k < C; ++k) {
        float t = c.rampStart(kRampOpticalThreshold + k);
        float a = c.rampStart(kRampOpticalDividerA + k);
        float b = c.rampStart(kRampOpticalDividerB + k);
        // The key ramp restarts from its stored start for every channel and is not written back
        // here. discreteGain advances it over the same frames and stores it, so both stages see
        // the same key ramp values.
        float kin = c.rampStart(kRampKeyIn);
        // The in ramp is held at its start value across the piece here; opticalAudio is the stage
        // that advances and stores it.
        const float on = c.rampStart(kRampOpticalIn + k);
        float gp = c.out(kOutPreviousOpticalGain + k);
        float L = c.out(kOutLight + k);
        for (int n = 0; n < F; ++n) {
            const float d = side[n * C + k], e = key[n * C + k];
            t = t + c.rampInc(kRampOpticalThreshold + k);
            const float q = t * on * gp;
            const float mainLevel = magnitude(q * d);
            const float keyLevel = magnitude(q * e);
            kin = kin + c.rampInc(kRampKeyIn);
            const float drive = ((keyLevel - mainLevel) * kin + mainLevel) * c.st(225) - c.st(226);
            const float err = atLeast(drive, 0.0f) - L;
            // Rise and fall use separate rates; for example, with L = 0.1, a drive of 0.3 and a
            // rise rate of 0.5, L becomes 0.1 + 0.5 * 0.04 = 0.12.
            const float r = err > 0.0f ? c.st(227) : -c.st(228);
            L = L + r * (err * err);
            L = atLeast(L, c.st(229));
            a = a + c.rampInc(kRampOpticalDividerA + k);
            b = b + c.rampInc(kRampOpticalDividerB + k);
            const float den = L * a + b;
            const float g = Kernel::reciprocalEstimate(den);
            side[n * C + k] = g;
            gp = g;
        }
        c.setRampStart(kRampOpticalThreshold + k, t);
        c.setRampStart(kRampOpticalDividerA + k, a);
        c.setRampStart(kRampOpticalDividerB + k, b);
        c.setOut(kOutPreviousOpticalGain + k, gp);
        c.setOut(kOutLight + k, L);
    }
}

// Applies the makeup ramp and the gain through shape, then crossfades by the in ramp: 0 passes the
// input, 1 gives the shaped result.
void opticalAudio(Ctx& c, Buffer& wet, const Buffer& side, int F) {
    const int C = c.C;
    for (int k = 0; k < C; ++k) {
        float G = c.rampStart(kRampOpticalMakeup + k);
        float on = c.rampStart(kRampOpticalIn + k);
        for (int n = 0; n < F; ++n) {
            G += c.rampInc(kRampOpticalMakeup + k);
            on += c.rampInc(kRampOpticalIn + k);
            const float x = wet[n * C + k];
            const float y =
                shape(G * x * side[n * C + k], c.st(238), c.st(239), c.st(240), c.st(241), c.st(242));
            wet[n * C + k] = (y - x) * on + x;
        }
        c.setRampStart(kRampOpticalMakeup + k, G);
        c.setRampStart(kRampOpticalIn + k, on);
    }
}

// When linking is on, every channel's side becomes the mean across channels while every channel's
// key becomes the sum. Nothing is done when linking is off or the piece or the channel count is
// empty.
void stereoLink(Ctx& c, Buffer& side, Buffer& key, int F) {
    const int C = c.C;
    if (c.stInt(kStaticLinkSwitch) == 0 || C < 1 || F < 1) return;
    for (int n = 0; n < F; ++n) {
        float ds = side[n * C], ks = key[n * C];
        for (int k = 1; k < C; ++k) {
            ds += side[n * C + k];
            ks += key[n * C + k];
        }
        for (int k = 0; k < C; ++k) {
            side[n * C + k] = ds * c.st(kStaticInverseChannels);
            key[n * C + k] = ks;
        }
    }
}

// Per channel, the detected level (main or key, blended by the key ramp) goes through two lines
// whose smaller value is taken, floored at zero. The amount by which it, capped at static 243,
// exceeds s1 + s2 charges the two timing states, never discharges them. The states then update
// through a 2x2 matrix with input weights. Their sum v sets this frame's gain exp(-v*324) and the
// feedback gain exp(-v*325) used on the next frame.
void discreteGain(Ctx& c, Buffer& side, const Buffer& key, int F) {
    const int C = c.C;
    float kinEnd = 0.0f;
    for (int k = 0; k < C; ++k) {
        float t = c.rampStart(kRampDiscreteThreshold + k);
        float kin = c.rampStart(kRampKeyIn);
        const float on = c.rampStart(kRampDiscreteIn + k);
        float gf = c.out(kOutFeedbackGain + k);
        float s1 = c.out(kOutTiming1 + k), s2 = c.out(kOutTiming2 + k);
        for (int n = 0; n < F; ++n) {
            t += c.rampInc(kRampDiscreteThreshold + k);
            const float q = t * on * gf;
            const float mainLevel = magnitude(q * side[n * C + k]);
            const float keyLevel = magnitude(q * key[n * C + k]);
            kin += c.rampInc(kRampKeyIn);
            const float x = (keyLevel - mainLevel) * kin + mainLevel;
            float y = atMost(x * c.st(268 + k) - c.st(260 + k), x * c.st(252 + k) - c.st(244 + k));
            y = atLeast(y, 0.0f);
            float i = atMost(y, c.st(243)) - s1 - s2;
            i = atLeast(i, 0.0f);
            const float n1 = s1 - (s1 * c.st(292 + k) + s2 * c.st(300 + k)) + i * c.st(276 + k);
            const float n2 = s2 - (s1 * c.st(308 + k) + s2 * c.st(316 + k)) + i * c.st(284 + k);
            s1 = n1;
            s2 = n2;
            const float v = s1 + s2;
            side[n * C + k] = Kernel::exponential(-v * c.st(324));
            gf = Kernel::exponential(-v * c.st(325));
        }
        c.setRampStart(kRampDiscreteThreshold + k, t);
        c.setOut(kOutFeedbackGain + k, gf);
        c.setOut(kOutTiming1 + k, s1);
        c.setOut(kOutTiming2 + k, s2);
        // Every channel advanced the key ramp from the same start by the same increments, so the
        // last channel's value is stored once after the loop.
        kinEnd = kin;
    }
    c.setRampStart(kRampKeyIn, kinEnd);
}

// Pulls channels 1 to C-1 toward channel 0's gain by the link ramp: at 1 every channel takes
// channel 0's gain, at 0 each keeps its own. The ramp advances once per frame, not per channel.
void gainLinking(Ctx& c, Buffer& side, int F) {
    const int C = c.C;
    float link = c.rampStart(kRampLink);
    for (int n = 0; n < F; ++n) {
        link += c.rampInc(kRampLink);
        for (int k = 1; k < C; ++k)
            side[n * C + k] = (side[n * C] - side[n * C + k]) * link + side[n * C + k];
    }
    c.setRampStart(kRampLink, link);
}

// Here shape is applied to the input alone, and the gain and makeup multiply its result before the
// crossfade by the stage's in ramp.
void discreteAudio(Ctx& c, Buffer& wet, const Buffer& side, int F) {
    const int C = c.C;
    for (int k = 0; k < C; ++k) {
        float G = c.rampStart(kRampDiscreteGain + k);
        float on = c.rampStart(kRampDiscreteIn + k);
        for (int n = 0; n < F; ++n) {
            G += c.rampInc(kRampDiscreteGain + k);
            on += c.rampInc(kRampDiscreteIn + k);
            const float x = wet[n * C + k];
            const float p = shape(x, c.st(326), c.st(327), c.st(328), c.st(329), c.st(330));
            wet[n * C + k] = (G * side[n * C + k] * p - x) * on + x;
        }
        c.setRampStart(kRampDiscreteGain + k, G);
        c.setRampStart(kRampDiscreteIn + k, on);
    }
}

// Inputs hold C main channels followed by C key channels; meter holds two values per frame, one
// for each needle.
void kernel(Ctx& c, const float* const* inputs, float* const* outputs, int F) {
    const int C = c.C;
    Buffer keyIn(C * F), keyF(C * F), dry(C * F), wet(C * F), opt(C * F), disc(C * F), meter(2 * F);
    for (int k = 0; k < C; ++k) {
        for (int n = 0; n < F; ++n) {
            dry[n * C + k] = inputs[k][n];
            keyIn[n * C + k] = inputs[C + k][n];
        }
    }
    // Processing runs while the bypass ramp is at 0.5 or more, or while it is still moving, so the
    // ramp down to bypass is played out before the stages stop.
    const bool process = c.rampStart(kRampHardwireBypass) >= 0.5f || c.rampInc(kRampHardwireBypass) != 0.0f;
    if (process) {
        transformer(c, 0, dry, wet, F);
        // The key and both detectors use the same high-pass coefficients, each with its own state
        // words.
        firstOrder(c, kStaticSidechainHighPass, kOutKeySidechain, keyIn, keyF, F);
        firstOrder(c, kStaticSidechainHighPass, kOutOpticalSidechain, wet, opt, F);
        detectorLowPass(c, opt, F);
        opticalGain(c, opt, keyF, F);
        opticalAudio(c, wet, opt, F);
        // The discrete stage detects from the audio after the optical stage.
        firstOrder(c, kStaticSidechainHighPass, kOutDiscreteSidechain, wet, disc, F);
        stereoLink(c, disc, keyF, F);
        discreteGain(c, disc, keyF, F);
        gainLinking(c, disc, F);
        discreteAudio(c, wet, disc, F);
        for (float& x : wet)
            x = shape(x, c.st(331), c.st(332), c.st(333), c.st(334), c.st(335));
        // Channels 0 and 1 have their own output shape; any further channel reuses channel 0's
        // coefficients.
        for (int k = 0; k < C; ++k) {
            const int j = k < 2 ? k : 0;
            for (int n = 0; n < F; ++n) {
                float& x = wet[n * C + k];
                x = shape(x, c.st(336 + j), c.st(338 + j), c.st(340 + j), c.st(342 + j), c.st(344 + j));
            }
        }
        // Working in place is possible because each sample is read before the same index is
        // written.
        transformer(c, 1, wet, wet, F);
        // Mix and bypass.
        float m = c.rampStart(kRampMix), h = c.rampStart(kRampHardwireBypass);
        // The mix ramp is multiplied by the bypass ramp, so moving the bypass fades the wet signal
        // in or out on top of the mix.
        for (int n = 0; n < F; ++n) {
            m += c.rampInc(kRampMix);
            h += c.rampInc(kRampHardwireBypass);
            for (int k = 0; k < C; ++k) {
                const float d = dry[n * C + k];
                dry[n * C + k] = d + (wet[n * C + k] - d) * m * h;
            }
        }
        c.setRampStart(kRampMix, m);
        c.setRampStart(kRampHardwireBypass, h);
        // Level follower.
        float L = c.out(kOutLevelFollower);
        // Follows the mean of the wet channels before the VU scale, rising by static 353 times any
        // positive excess and decaying by static 354 times its value.
        for (int n = 0; n < F; ++n) {
            float sum = wet[n * C];
            for (int k = 1; k < C; ++k)
                sum += wet[n * C + k];
            const float a = sum * c.st(kStaticInverseChannels);
            L = L - L * c.st(354) + atLeast(a - L, 0.0f) * c.st(353);
        }
        c.setOut(kOutLevelFollower, L);
        // Scaling and meter sources.
        for (float& x : wet)
            x = x * c.st(kStaticVUScale);
        // The VU scale and the per-channel optical scale reach only the meters; the audio output
        // was already mixed into dry.
        for (int n = 0; n < F; ++n)
            for (int k = 0; k < C; ++k)
                opt[n * C + k] = opt[n * C + k] * c.st(kStaticOpticalMeterScale + k);
        for (int m2 = 0; m2 < 2; ++m2) {
            int32_t sel = c.stInt(kStaticMeterSelect + m2);
            // 0 selects the optical gain, 1 the discrete gain, and any other value is treated as
            // 2, the scaled output.
            if (sel != 0 && sel != 1) sel = 2;
            for (int n = 0; n < F; ++n) {
                float v;
                // In stereo each needle reads its own channel. Otherwise the output mode takes the
                // largest magnitude and the gain modes take the smallest gain, starting from 1, so
                // mono uses channel 0 for both needles.
                if (C == 2) {
                    v = sel == 0 ? opt[n * C + m2] : sel == 1 ? disc[n * C + m2] : wet[n * C + m2];
                } else if (sel == 2) {
                    v = 0.0f;
                    for (int k = 0; k < C; ++k)
                        v = atLeast(magnitude(wet[n * C + k]), v);
                } else {
                    const Buffer& g = sel == 0 ? opt : disc;
                    v = 1.0f;
                    for (int k = 0; k < C; ++k)
                        v = atMost(g[n * C + k], v);
                }
                meter[2 * n + m2] = v;
            }
        }
        // Needles.
        float p[2] = {c.out(188), c.out(189)}, w[2] = {c.out(186), c.out(187)};
        const float ks = c.st(350), damp = c.st(351), floor = c.st(348), stop = c.st(349);
        // Each needle has a position p and a velocity w. The position moves first; past the stop
        // the velocity is zeroed, and otherwise it accelerates toward the reading (raised to the
        // floor) with damping. The position is then capped at the stop.
        for (int n = 0; n < F; ++n) {
            for (int m2 = 0; m2 < 2; ++m2) {
                const float u = magnitude(meter[2 * n + m2]);
                p[m2] = p[m2] + w[m2] * ks;
                if (p[m2] > stop) {
                    w[m2] = 0.0f;
                } else {
                    w[m2] = w[m2] + (atLeast(u, floor) - p[m2] - w[m2] * damp) * ks;
                }
                p[m2] = atMost(p[m2], stop);
            }
        }
        // Words 188 and 189 hold the positions, 184 and 185 copies of them, and 186 and 187 the
        // velocities.
        for (int m2 = 0; m2 < 2; ++m2) {
            c.setOut(188 + m2, p[m2]);
            c.setOut(184 + m2, p[m2]);
            c.setOut(186 + m2, w[m2]);
        }
    } else {
        // While bypassed no ramp advances. The timing states empty, the light rests at its floor
        // and the level follower at zero. Gain needles rest at 1 and output needles at 0.
        for (int k = 0; k < C; ++k) {
            c.setOut(kOutTiming1 + k, 0.0f);
            c.setOut(kOutTiming2 + k, 0.0f);
            c.setOut(kOutLight + k, c.st(kStaticLightFloor));
        }
        for (int m2 = 0; m2 < 2; ++m2) {
            const int32_t sel = c.stInt(kStaticMeterSelect + m2);
            const float rest = (sel == 0 || sel == 1) ? 1.0f : 0.0f;
            c.setOut(184 + m2, rest);
            c.setOut(188 + m2, rest);
            c.setOut(186 + m2, 0.0f);
        }
        c.setOut(kOutLevelFollower, 0.0f);
    }
    // The clip flag is only set here, never cleared, when any output sample exceeds magnitude 1.
    for (float x : dry) {
        if (magnitude(x) > 1.0f) c.outputs[kOutClipFlag] = 1;
    }
    for (int k = 0; k < C; ++k)
        for (int n = 0; n < F; ++n)
            outputs[k][n] = dry[n * C + k];
}

} // namespace

void referenceCallback(void** context, float** inputs, float** outputs, int32_t frames) {
    Ctx c{static_cast<uint32_t*>(context[0]),  static_cast<uint32_t*>(context[1]),
          static_cast<uint32_t*>(context[2]),  static_cast<uint32_t*>(context[3]),
          static_cast<uint32_t*>(context[4]),  static_cast<uint32_t*>(context[7]),
          static_cast<uint32_t*>(context[8]),  static_cast<uint32_t*>(context[9]),
          static_cast<uint32_t*>(context[10]), static_cast<int>(static_cast<uint32_t*>(context[0])[0])};
    // The host passes 2*C input pointers (main, then key) and C output pointers; the copies are
    // advanced after each piece.
    std::vector<const float*> in(inputs, inputs + 2 * c.C);
    std::vector<float*> out(outputs, outputs + c.C);
    int left = frames;
    while (left > 0) {
        // Control words: position in the period, period length K, 1/K as a float, and the number
        // of ramps N.
        int p = static_cast<int>(c.control[0]);
        const int K = static_cast<int>(c.control[1]);
        const float invK = std::bit_cast<float>(c.control[2]);
        const int N = static_cast<int>(c.control[3]);
        // At a period boundary each ramp starts from the target it was heading to and stores its
        // new target for the next boundary. The increment is (target - start) / K times its
        // weight; start 0, target 1, K 4 and weight 1 give 0.25 per frame, reaching 1 after four
        // frames, while weight 0 holds the ramp still.
        if (p >= K) {
            for (int b = 0; b < N; ++b) {
                const float tgt = std::bit_cast<float>(c.target[b]);
                const float st = std::bit_cast<float>(c.previous[b]);
                c.start[b] = std::bit_cast<uint32_t>(st);
                c.previous[b] = std::bit_cast<uint32_t>(tgt);
                c.inc[b] = std::bit_cast<uint32_t>((tgt - st) * invK * std::bit_cast<float>(c.weight[b]));
            }
            p = 0;
        }
        // Pieces never cross a boundary; with K = 32, p = 20 and 100 frames left the pieces are
        // 12, 32, 32 and 24.
        const int t = std::min(left, K - p);
        // The position is stored before kernel runs, so the context always shows where this piece
        // ends.
        c.control[0] = static_cast<uint32_t>(p + t);
        kernel(c, in.data(), out.data(), t);
        for (auto& ptr : in)
            ptr += t;
        for (auto& ptr : out)
            ptr += t;
        left -= t;
    }
}

} // namespace VelmoranMC::Testing
