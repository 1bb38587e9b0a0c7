/*
 * Rendering checks drive a validation unit with noise, sines and hostile input, then inspect the
 * samples it returns. One check covers eight sample rates with many block sizes. Another compares
 * random block sizes bit for bit with a single long render call, then sends one frame more than
 * the maximum. A third toggles bypass mid-render and compares in-place, out-of-place and
 * zero-frame-call rendering. The last feeds a near-silent tail and bursts of NaN, infinity and
 * 1e30. The helpers above the checks pick block sizes and turn a SampleCensus into a verdict or a
 * message.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "tools/velmoranmc/ValidationCheck.h"
#include "tools/velmoranmc/ValidationLevels.h"
#include "tools/velmoranmc/ValidationUnit.h"

namespace velmoranmc {
namespace {

// Eight rates, each opened on a fresh unit.
constexpr double kSampleRates[] = {11025, 22050, 44100, 48000, 88200, 96000, 176400, 192000};
// The upper end of the block sizes; the noise ring in the rate check is four times this long.
constexpr uint32_t kLargestBlock = 4096;
// The most frames one render call may take (the unit's own limit).
constexpr uint32_t kLongestCall = 1u << 18;

// Whole hertz for messages: 44100.0 gives "44100 Hz".
std::string rateText(double rate) {
    return std::to_string(static_cast<long>(rate)) + " Hz";
}

// Names the non-finite samples when there are any, otherwise the subnormals. Callers use it only
// on a census that clean rejected.
std::string badSamples(const SampleCensus& census) {
    if (census.nonFinite > 0)
        return std::to_string(census.nonFinite) + " NaN or infinite samples, the first at frame " +
               std::to_string(census.firstNonFinite);
    return std::to_string(census.subnormal) + " subnormal samples, the first at frame " +
           std::to_string(census.firstSubnormal);
}

// A census passes only with no NaN, infinity or subnormal sample; the peak is not judged here.
bool clean(const SampleCensus& census) {
    return census.nonFinite == 0 && census.subnormal == 0;
}

// The full run tries all 4096 sizes from 1 to 4096. The quick run tries 21 fixed sizes around
// powers of two and small odd numbers, plus 8 drawn uniformly from 1 to 4096: 29 in all, possibly
// with repeats.
std::vector<uint32_t> blockSizesToTry(bool quick, std::mt19937_64& random) {
    std::vector<uint32_t> sizes;
    if (!quick) {
        for (uint32_t size = 1; size <= kLargestBlock; ++size)
            sizes.push_back(size);
        return sizes;
    }
    sizes = {1, 2, 3, 5, 7, 31, 32, 33, 64, 137, 255, 256, 257, 511, 512, 513, 1000, 1024, 2047, 4095, 4096};
    std::uniform_int_distribution<uint32_t> any(1, kLargestBlock);
    for (int i = 0; i < 8; ++i)
        sizes.push_back(any(random));
    return sizes;
}

// Trial division up to the square root; 0 and 1 are not prime.
bool isPrime(uint32_t n) {
    if (n < 2) return false;
    for (uint32_t d = 2; d * d <= n; ++d)
        if (n % d == 0) return false;
    return true;
}

} // namespace

CheckOutcome checkSampleRatesAndBlockSizes(const ValidationContext& context) {
    std::mt19937_64 random = checkRandom(context, "rates");
    // Sizes are drawn once, so every rate renders the same sequence.
    const std::vector<uint32_t> sizes = blockSizesToTry(context.quick, random);
    // One stretch of noise, read at a moving place, so memory does not grow with the block count.
    constexpr size_t kNoiseFrames = 4 * kLargestBlock;
    // 16384 frames of noise at amplitude 0.5.
    const Signal input = noiseSignal(2, kNoiseFrames, 0.5f, random);
    Signal output = silentSignal(2, kNoiseFrames);
    uint64_t frames = 0;
    // Each rate gets a fresh unit, opened at that rate with a 4096-frame maximum.
    for (double rate : kSampleRates) {
        ValidationUnit unit;
        UnitLayout layout;
        layout.sampleRate = rate;
        layout.maxFrames = kLargestBlock;
        ToolError error;
        if (!unit.open(context.componentsFolder, layout, error))
            return failed(rateText(rate) + ": " + error.message);
        size_t position = 0;
        for (uint32_t size : sizes) {
            // Moves 977 frames on and wraps below kNoiseFrames - size, so the block always fits.
            // From 0, a block of 1 starts at 977, then a block of 2 at 1954. The output buffer is
            // shared, and only the block's own slice is checked.
            position = (position + 977) % (kNoiseFrames - size);
            if (!unit.renderBlock(input, nullptr, output, position, size, error))
                return failed(rateText(rate) + ", block of " + std::to_string(size) + ": " + error.message);
            const SampleCensus census = takeCensus(output, position, position + size);
            if (!clean(census))
                return failed(rateText(rate) + ", block of " + std::to_string(size) + ": " +
                              badSamples(census));
            frames += size;
            // The run loop is pumped after each block whose size is a multiple of 64.
            if (size % 64 == 0) unit.host().pumpRunLoop();
        }
    }
    return passed(std::to_string(std::size(kSampleRates)) + " sample rates from 11025 to 192000 Hz, " +
                  (context.quick ? std::to_string(sizes.size()) + " block sizes from 1 to 4096"
                                 : std::string("every block size from 1 to 4096")) +
                  ", " + std::to_string(frames) + " frames of noise: no error, NaN, infinity or subnormal");
}

CheckOutcome checkRandomBlockSizes(const ValidationContext& context) {
    std::mt19937_64 random = checkRandom(context, "blocks");
    const uint32_t largest = context.quick ? 1024 : kLargestBlock;
    const int blocks = context.quick ? 1000 : 10000;
    // The first blocks are the sizes that break arithmetic most often, then any size.
    std::vector<uint32_t> sizes = {0, 1, 137, 0, largest, 2, 3};
    // After the fixed sizes come the largest primes not above largest, until the list holds 12.
    // For 1024 these are 1021, 1019, 1013, 1009 and 997. The two 0-frame entries test empty calls.
    for (uint32_t n = largest; n > 1 && sizes.size() < 12; --n)
        if (isPrime(n)) sizes.push_back(n);
    // Random sizes include both 0 and largest.
    std::uniform_int_distribution<uint32_t> any(0, largest);
    while (sizes.size() < static_cast<size_t>(blocks))
        sizes.push_back(any(random));

    UnitLayout pieces;
    pieces.maxFrames = largest;
    UnitLayout whole;
    // The reference unit takes a whole stretch of kLongestCall (262144) frames in one call.
    whole.maxFrames = kLongestCall;
    ValidationUnit inBlocks, inOne;
    ToolError error;
    if (!inBlocks.open(context.componentsFolder, pieces, error) ||
        !inOne.open(context.componentsFolder, whole, error))
        return failed(error.message);

    // Stretches of the longest call: the reference renders each in one call, the other instance in
    // the random blocks (a block never straddles two stretches).
    size_t next = 0, total = 0;
    // Each pass draws a new stretch of noise and renders it whole on inOne. It then feeds the same
    // stretch to inBlocks in the next sizes. Both units keep their state across passes, so the
    // comparison also covers the joins between stretches.
    while (next < sizes.size()) {
        const Signal input = noiseSignal(2, kLongestCall, 0.5f, random);
        Signal reference, output = silentSignal(2, kLongestCall);
        if (!inOne.renderAll(
                input, nullptr, reference, [] { return kLongestCall; }, error))
            return failed("one-block rendering: " + error.message);
        size_t position = 0;
        while (position < kLongestCall && next < sizes.size()) {
            // A size that would run past the stretch is cut to what remains, and that entry is
            // consumed, so the next stretch starts with the following size.
            const auto size = static_cast<uint32_t>(std::min<size_t>(sizes[next], kLongestCall - position));
            if (!inBlocks.renderBlock(input, nullptr, output, position, size, error))
                return failed("block " + std::to_string(next + 1) + " of " + std::to_string(sizes[next]) +
                              " frames: " + error.message);
            ++next;
            position += size;
        }
        // The last stretch is usually partial, so both signals are cut to the frames actually
        // rendered before they are compared.
        output.resize(2);
        for (auto& channel : output)
            channel.resize(position);
        for (auto& channel : reference)
            channel.resize(position);
        size_t at = 0;
        // sameBits reports the first differing frame within the stretch; adding total turns it
        // into a frame count from the start.
        if (!sameBits(output, reference, at))
            return failed("frame " + std::to_string(total + at) + " differs from the one-block rendering");
        total += position;
    }

    // More frames than the maximum: refused, and the host's buffers keep what they held.
    constexpr float kUntouched = 12345.0f;
    // One frame more than the maximum of inBlocks.
    const Signal input = noiseSignal(2, largest + 1, 0.5f, random);
    Signal output = silentSignal(2, largest + 1);
    for (auto& channel : output)
        std::fill(channel.begin(), channel.end(), kUntouched);
    // The call's own error is ignored. The status the host recorded is checked instead, and it
    // must be the Audio Unit error for too many frames, -10874.
    inBlocks.renderBlock(input, nullptr, output, 0, largest + 1, error);
    const OSStatus status = inBlocks.host().lastRenderStatus();
    if (status != kAudioUnitErr_TooManyFramesToProcess)
        return failed(std::to_string(largest + 1) + " frames with a maximum of " + std::to_string(largest) +
                      " answered " + UnitHost::statusText(status) + ", not -10874");
    // Every sample must still hold the marker, so a refused call may not write the buffers even in
    // part.
    for (const auto& channel : output)
        for (float x : channel)
            if (x != kUntouched) return failed("a refused render call of too many frames wrote output");
    return passed(std::to_string(blocks) + " blocks of 0 to " + std::to_string(largest) + " frames (" +
                  std::to_string(total) + " in all) equal the one-block rendering bit for bit; " +
                  std::to_string(largest + 1) + " frames answer -10874 and write nothing");
}

CheckOutcome checkBypassAndInPlace(const ValidationContext& context) {
    std::mt19937_64 random = checkRandom(context, "bypass");
    ToolError error;
    // 96000 frames. The bypass part takes its timings from layout.sampleRate: a quarter second per
    // state and a tenth of a second to settle.
    const size_t frames = 96000;
    const Signal input = noiseSignal(2, frames, 0.5f, random);
    std::vector<uint32_t> sizes;
    // Random sizes from 1 to 1024 whose sum reaches twice the frame count, so both parts run out
    // of frames before they run out of sizes.
    std::uniform_int_distribution<uint32_t> any(1, 1024);
    // More than enough: the bypass part cuts blocks at its switching points.
    for (size_t sum = 0; sum < 2 * frames; sum += sizes.back())
        sizes.push_back(any(random));

    // Bypass toggled every quarter second while rendering. The unit crossfades over its ramp period
    // (50 ms, a segment starting at most one period late); from 100 ms after the switch a bypassed
    // unit hands its input through unchanged.
    {
        ValidationUnit unit;
        UnitLayout layout;
        layout.maxFrames = 1024;
        if (!unit.open(context.componentsFolder, layout, error)) return failed(error.message);
        // At a rate of 48000 Hz this gives 12000 frames per bypass state and 4800 frames of
        // settling.
        const auto toggleFrames = static_cast<size_t>(layout.sampleRate / 4);
        const auto settleFrames = static_cast<size_t>(layout.sampleRate / 10);
        Signal output = silentSignal(2, frames);
        size_t position = 0, block = 0, comparedFrames = 0;
        for (uint32_t size : sizes) {
            // Bypass is off in the first quarter second, on in the second, and so on. The property
            // is set before every block, whether or not it changed.
            const UInt32 bypass = (position / toggleFrames) % 2;
            AudioUnitSetProperty(unit.host().unit(), kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global,
                                 0, &bypass, sizeof bypass);
            // Each block is cut at the next toggle point and at the end, so a block never spans
            // both bypass states. At 48000 Hz, a block of 1000 starting at 11500 is cut to 500.
            size = static_cast<uint32_t>(std::min(
                {static_cast<size_t>(size), frames - position, toggleFrames - position % toggleFrames}));
            if (!unit.renderBlock(input, nullptr, output, position, size, error))
                return failed("bypass " + std::to_string(bypass) + ", block " + std::to_string(block) + ": " +
                              error.message);
            // Only bypassed blocks that start at least settleFrames into their segment are
            // compared, and they must equal the input bit for bit. At 48000 Hz, in the segment
            // from 12000, comparison covers blocks starting at 16800 or later.
            if (bypass != 0 && position % toggleFrames >= settleFrames) {
                comparedFrames += size;
                for (size_t c = 0; c < 2; ++c)
                    if (std::memcmp(&output[c][position], &input[c][position], size * sizeof(float)) != 0)
                        return failed("frames " + std::to_string(position) + " to " +
                                      std::to_string(position + size) +
                                      ", rendered in bypass after the crossfade, are not the input");
            }
            position += size;
            ++block;
            // The loop ends once every frame is rendered, leaving the remaining sizes unused.
            if (position >= frames) break;
        }
        const SampleCensus census = takeCensus(output);
        if (!clean(census)) return failed("bypass toggled: " + badSamples(census));
        // Fails if no block was ever compared, so a pass always rests on some bypassed output.
        if (comparedFrames == 0) return failed("no block was rendered in bypass");
    }

    // In place, out of place, and with an empty render call before each block: the same bits.
    struct Way {
        const char* name;
        UInt32 inPlace;
        bool lendBuffers;
        bool emptyCallFirst;
    };
    // The first way, out of place, renders the reference that the other two must match bit for
    // bit.
    const Way ways[] = {{"out of place", 0, true, false},
                        {"in place", 1, false, false},
                        {"with 0-frame calls", 1, true, true}};
    Signal reference;
    for (const Way& way : ways) {
        ValidationUnit unit;
        UnitLayout layout;
        layout.maxFrames = 1024;
        if (!unit.open(context.componentsFolder, layout, error)) return failed(error.message);
        // The in-place property is set while the unit is uninitialised, and the unit is
        // initialised again before rendering.
        unit.host().uninitialize();
        AudioUnitSetProperty(unit.host().unit(), kAudioUnitProperty_InPlaceProcessing, kAudioUnitScope_Global,
                             0, &way.inPlace, sizeof way.inPlace);
        if (unit.host().initialize() != noErr) return failed(std::string(way.name) + ": no initialise");
        Signal output = silentSignal(2, frames);
        size_t position = 0;
        for (uint32_t size : sizes) {
            if (position >= frames) break;
            size = static_cast<uint32_t>(std::min<size_t>(size, frames - position));
            // In the third way, a 0-frame call at the same position precedes every block. The
            // sizes are the same as for the reference, clipped only at the end.
            if ((way.emptyCallFirst && !unit.renderBlock(input, nullptr, output, position, 0, error)) ||
                !unit.renderBlock(input, nullptr, output, position, size, error, way.lendBuffers))
                return failed(std::string(way.name) + ": " + error.message);
            position += size;
        }
        // The first way's output becomes the reference and is not compared with anything.
        if (reference.empty()) {
            reference = output;
            continue;
        }
        size_t at = 0;
        if (!sameBits(output, reference, at))
            return failed(std::string(way.name) + " differs from out of place at frame " +
                          std::to_string(at));
    }
    return passed(
        "bypass toggled every 250 ms: the input unchanged 100 ms after each switch; in place, out of "
        "place and with 0-frame calls render the same bits");
}

CheckOutcome checkDenormalsAndBursts(const ValidationContext& context) {
    std::mt19937_64 random = checkRandom(context, "bursts");
    ToolError error;
    UnitLayout layout;
    layout.maxFrames = 512;
    const double rate = layout.sampleRate;
    // One second of frames at the layout's rate.
    const auto second = static_cast<size_t>(rate);

    // Loud material, silence, then a signal far below the smallest normal float's reach.
    {
        ValidationUnit unit;
        if (!unit.open(context.componentsFolder, layout, error)) return failed(error.message);
        Signal input = noiseSignal(2, 3 * second, 1.0f, random);
        // Keeps the first half second of full-scale noise, then zeroes up to 1.5 s. From there to
        // the end it alternates +1e-30 and -1e-30 in runs of 7 frames.
        for (auto& channel : input)
            for (size_t n = second / 2; n < channel.size(); ++n)
                channel[n] = n < 3 * second / 2 ? 0.0f : ((n / 7) % 2 == 0 ? 1e-30f : -1e-30f);
        Signal output;
        if (!unit.renderAll(
                input, nullptr, output, [] { return 512u; }, error))
            return failed(error.message);
        const SampleCensus census = takeCensus(output);
        // Any subnormal or non-finite sample anywhere in the output fails.
        if (!clean(census)) return failed("loud, silence, then 1e-30: " + badSamples(census));
    }

    // Bursts in the middle of a -6 dBFS sine: nothing non-finite out, and the block after the burst
    // within the model's ceiling for the sine.
    const Signal sine = sineSignal(2, second, 1000.0, rate, 0.5f);
    ModelCeiling ceiling;
    // The ceiling is measured on the clean sine, so the output after a burst is judged against
    // what the sine alone reaches.
    if (!measureModelCeiling(context, sine, layout, ceiling, error)) return failed(error.message);
    struct Burst {
        const char* name;
        float value;
    };
    const Burst bursts[] = {{"NaN", std::numeric_limits<float>::quiet_NaN()},
                            {"+infinity", std::numeric_limits<float>::infinity()},
                            {"-infinity", -std::numeric_limits<float>::infinity()},
                            {"1e30", 1e30f},
                            {"-1e30", -1e30f}};
    // The burst covers frames 10340 to 10403, starting 100 frames into the 21st 512-frame block.
    // afterBlock is 10916, 512 frames after the burst ends.
    const size_t burstStart = 20 * 512 + 100, burstEnd = burstStart + 64;
    const size_t afterBlock = burstEnd + 512; // one block after the burst
    for (const Burst& burst : bursts) {
        ValidationUnit unit;
        if (!unit.open(context.componentsFolder, layout, error)) return failed(error.message);
        Signal input = sine;
        // Burst samples alternate sign frame by frame. NaN, the only value unequal to itself, is
        // written unchanged.
        for (auto& channel : input)
            for (size_t n = burstStart; n < burstEnd; ++n)
                channel[n] = (n % 2 == 0 || burst.value != burst.value) ? burst.value : -burst.value;
        Signal output;
        if (!unit.renderAll(
                input, nullptr, output, [] { return 512u; }, error))
            return failed(std::string(burst.name) + " burst: " + error.message);
        // During the burst, subnormals are allowed but no NaN or infinity.
        const SampleCensus all = takeCensus(output);
        if (all.nonFinite > 0) return failed(std::string(burst.name) + " burst: " + badSamples(all));
        // afterBlock is passed as the census start, so only the output from one block after the
        // burst onward must be clean and within the ceiling.
        const SampleCensus after = takeCensus(output, afterBlock);
        if (!clean(after) || after.peak > ceiling.ceiling)
            return failed(std::string(burst.name) + " burst: a block later the output still peaks at " +
                          dbfsText(after.peak) + ", above the ceiling " + dbfsText(ceiling.ceiling));
    }
    return passed("loud, silence, then 1e-30: no subnormal out; NaN, infinity and 1e30 bursts: nothing "
                  "non-finite out and back below " +
                  dbfsText(ceiling.ceiling) + " within one block");
}

} // namespace velmoranmc
