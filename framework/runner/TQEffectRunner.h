#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

class TQDSPFloatHost;
class TQEffectInterface;
class TQMidiInterface;

// What every format adapter shares: it owns the effect and its DSP float host and runs the
// per-block sequence around the effect (first-render reset, the notifications around processing,
// block processed, silence and transport). The adapter keeps the format's side: ports or buses,
// its host's timeline, parameters and state.
//
// Threads: the constructor, setRenderingPossible and hostReset run on the main thread while no
// render can run; everything in the render section runs on the render thread, allocates nothing
// and never waits. Transport and time records are atomics shared with the main thread's timer.
class TQEffectRunner {
public:
    // Takes ownership of the effect: the product's from TQCreateProductEffect, or one made
    // elsewhere (tests). effect() is null when it is.
    explicit TQEffectRunner(TQEffectInterface* effect);
    ~TQEffectRunner();
    TQEffectRunner(const TQEffectRunner&) = delete;
    TQEffectRunner& operator=(const TQEffectRunner&) = delete;

    TQEffectInterface* effect() const { return effect_.get(); }
    // Null for an effect that processes natively.
    TQDSPFloatHost* dspHost() const { return dsp_.get(); }
    // Null for an effect without MIDI.
    TQMidiInterface* midi() const { return midi_; }

    // What the adapter's host interface does with the effect's DSP notifications; false when
    // there is no DSP host to take them.
    bool routeNotification(int32_t code, int32_t index, int32_t value);

    // Main thread --------------------------------------------------------------------------
    // Between the format's initialisation and clean-up (activation), renders may run.
    void setRenderingPossible(bool possible);
    // The host's reset: the effect resets, the next silent block does not reset again, and a
    // playing transport stops.
    void hostReset();
    // True until the first block ran.
    bool firstRenderPending() const { return firstRenderPending_.load(); }

    // Render thread ------------------------------------------------------------------------
    // Lives for one render call: the calling thread is the DSP host's render thread. Unless told
    // otherwise it begins the blocks at once (beginBlocks).
    class RenderScope {
    public:
        explicit RenderScope(TQEffectRunner& runner, bool beginBlocksNow = true);
        ~RenderScope();
        RenderScope(const RenderScope&) = delete;
        RenderScope& operator=(const RenderScope&) = delete;

    private:
        TQEffectRunner& runner_;
    };

    // Before the first block of a render call: the first render resets the effect, a generator
    // sends its pending all-notes-off. An adapter whose host hands parameter values with the call
    // applies them first, so that the first render starts from them rather than ramping to them.
    void beginBlocks();

    // The host's timeline; the effect hears only of changes. Also called from the main thread's
    // timer: each decision is one atomic exchange.
    void followTransport(bool playing);
    void followBeatAndTempo(double beat, double tempo);
    void followTimeSignature(float numerator, uint32_t denominator);
    // One MIDI channel message, for the effect and its controller mapping; others are skipped.
    void handleMidi(uint8_t status, uint8_t channel, uint8_t data1, uint8_t data2, uint32_t sampleOffset);

    enum class BlockOutcome {
        Processed,
        // The effect refused the block: the outputs hold zeros (the format marks it silent).
        Refused,
        // The sources were silent: the effect reset once, the outputs hold zeros.
        Silence,
    };
    // One block: the notifications around processing, processing with denormals flushed (through
    // the DSP host when there is one), block processed. inputs: main channels then key channels;
    // outputs: outputCount buffers of at least `frames` floats. A mono effect with two outputs
    // copies its first output to the second.
    BlockOutcome processBlock(float** inputs, float** outputs, int32_t outputCount, int32_t frames,
                              bool silent);
    // A block the adapter could not give buffers to: the effect only hears that it went by.
    void skipBlock();

private:
    void runEffect(float** inputs, float** outputs, int32_t frames);

    std::unique_ptr<TQEffectInterface> effect_;
    std::unique_ptr<TQDSPFloatHost> dsp_;
    TQMidiInterface* midi_ = nullptr;
    std::atomic<bool> firstRenderPending_{true};
    std::atomic<bool> resetDuringSilence_{false};
    std::atomic<bool> transportPlaying_{false};
    std::atomic<double> lastTempo_{0.0};
    // Numerator's float bits in the high half, denominator in the low half.
    std::atomic<uint64_t> lastTimeSignature_{0};
    std::atomic<double> lastBeatPosition_{0.0};
};
