// Runs this LV2 plug-in and the peer compressors installed from Debian in one process on one
// music-like programme, with comparable settings, interleaved, and prints the time per stereo
// frame of each side by side: the thread's processor time, and the clock on the wall inside run().
// Not part of CI: it measures, it asserts nothing.
//
//   LV2_PATH=build/lv2:/usr/lib/lv2 build/bench/vmc_bench_lv2_compare [seconds of programme] [rounds]
#include <lilv/lilv.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "lv2/atom/atom.h"
#include "lv2/buf-size/buf-size.h"
#include "lv2/options/options.h"
#include "lv2/parameters/parameters.h"
#include "lv2/state/state.h"
#include "lv2/urid/urid.h"
#include "lv2/worker/worker.h"

namespace {

// Every plug-in runs at 48 kHz in fixed blocks of 512 frames, and these values are also passed to
// them as the minimum, maximum and nominal block length.
constexpr double kRate = 48000.0;
constexpr uint32_t kBlock = 512;

// A small URID map shared by every plug-in. URIs get consecutive ids from 1 in the order they are
// first asked for, so 0 is never handed out.
class Urids {
public:
    Urids() {
        // The handles point at this object, so a Urids must stay where it is once built; main
        // keeps one and passes it by reference.
        map_ = {this,
                [](LV2_URID_Map_Handle h, const char* uri) { return static_cast<Urids*>(h)->map(uri); }};
        unmap_ = {this,
                  [](LV2_URID_Unmap_Handle h, LV2_URID id) { return static_cast<Urids*>(h)->unmap(id); }};
    }
    LV2_URID map(const char* uri) {
        const auto found = ids_.find(uri);
        if (found != ids_.end()) return found->second;
        uris_.emplace_back(uri);
        // The id is the new vector size, so uris_[id - 1] holds the URI, which matches what unmap
        // expects.
        return ids_[uri] = static_cast<LV2_URID>(uris_.size());
    }
    const char* unmap(LV2_URID id) const {
        // Unknown ids, 0 among them, give nullptr.
        return id >= 1 && id <= uris_.size() ? uris_[id - 1].c_str() : nullptr;
    }
    LV2_URID_Map map_;
    LV2_URID_Unmap unmap_;

private:
    std::map<std::string, LV2_URID> ids_;
    std::vector<std::string> uris_;
};

// A music-like stereo programme: kick and snare hits, a bass line, chords and a little noise,
// with phrases that get louder and softer.
std::vector<std::vector<float>> programme(size_t frames) {
    std::vector<std::vector<float>> out(2, std::vector<float>(frames));
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    // Frames per beat at 120 bpm: 24000 at 48 kHz.
    const double beat = kRate * 60.0 / 120.0;
    for (size_t n = 0; n < frames; ++n) {
        const double t = static_cast<double>(n) / kRate;
        // Seconds since the current beat began, restarting at each beat.
        const double inBeat = std::fmod(static_cast<double>(n), beat) / kRate;
        // The snare plays on odd-numbered beats.
        const bool snareBeat = static_cast<int>(static_cast<double>(n) / beat) % 2 == 1;
        const double kick =
            std::exp(-inBeat * 18.0) * std::sin(2 * M_PI * (50.0 + 80.0 * std::exp(-inBeat * 30.0)) * t);
        const double snare =
            snareBeat ? std::exp(-inBeat * 25.0) * 0.5 * static_cast<double>(noise(random)) : 0.0;
        // The bass note changes every half second over four steps, each five semitones higher: 55,
        // about 73.4, 98 and 130.8 Hz.
        const double bassNote = 55.0 * std::pow(2.0, (static_cast<int>(t * 2.0) % 4) / 12.0 * 5.0);
        const double bass = 0.35 * std::sin(2 * M_PI * bassNote * t);
        double chord = 0.0;
        for (const double f : {261.6, 329.6, 392.0})
            chord += 0.08 * std::sin(2 * M_PI * f * t + f);
        // The phrase level swings between 0.1 and 1.0 over eight seconds.
        const double phrase = 0.55 + 0.45 * std::sin(2 * M_PI * t / 8.0);
        const double mono =
            phrase * (0.6 * kick + snare + bass + chord) + 0.01 * static_cast<double>(noise(random));
        // The chord is added to the left channel and taken from the right, for a little stereo
        // width.
        out[0][n] = static_cast<float>(0.7 * mono + 0.05 * chord);
        out[1][n] = static_cast<float>(0.7 * mono - 0.05 * chord);
    }
    return out;
}

struct Candidate {
    const char* name;
    const char* uri;
    // Control settings by port symbol (comparable: about 4:1 above -18 dB, fast attack, medium release).
    std::map<std::string, float> settings;
};

// Owns one plug-in instance. It finds the plug-in by URI, instantiates it with the features below,
// connects every port to buffers it keeps, and renders the programme through it.
class Runner {
public:
    Runner(LilvWorld* world, Urids& urids, const Candidate& candidate,
           const std::vector<std::vector<float>>& audio)
        : name_(candidate.name), audio_(audio) {
        LilvNode* uri = lilv_new_uri(world, candidate.uri);
        plugin_ = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
        lilv_node_free(uri);
        // The plug-in is not installed: ok() reports false, and the destructor does nothing.
        if (plugin_ == nullptr) return;
        block_ = static_cast<int32_t>(kBlock);
        const LV2_URID intType = urids.map(LV2_ATOM__Int);
        // Minimum, maximum and nominal block length all point at block_ (512); the list is closed
        // by the all-zero entry.
        options_ = {{LV2_OPTIONS_INSTANCE, 0, urids.map(LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t),
                     intType, &block_},
                    {LV2_OPTIONS_INSTANCE, 0, urids.map(LV2_BUF_SIZE__minBlockLength), sizeof(int32_t),
                     intType, &block_},
                    {LV2_OPTIONS_INSTANCE, 0, urids.map(LV2_BUF_SIZE__nominalBlockLength), sizeof(int32_t),
                     intType, &block_},
                    {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
        // Some peers require these; nothing here needs them to do anything.
        mapPath_ = {nullptr, [](LV2_State_Map_Path_Handle, const char* path) { return strdup(path); },
                    [](LV2_State_Map_Path_Handle, const char* path) { return strdup(path); }};
        // A worker that never runs anything: every schedule request reports that there is no
        // space.
        schedule_ = {nullptr, [](LV2_Worker_Schedule_Handle, uint32_t, const void*) {
                         return LV2_WORKER_ERR_NO_SPACE;
                     }};
        features_ = {{LV2_URID__map, &urids.map_},
                     {LV2_URID__unmap, &urids.unmap_},
                     {LV2_OPTIONS__options, options_.data()},
                     {LV2_BUF_SIZE__boundedBlockLength, nullptr},
                     {LV2_STATE__mapPath, &mapPath_},
                     {LV2_WORKER__schedule, &schedule_}};
        // lilv takes a null-terminated array of pointers into features_, which is not resized
        // afterwards, so the pointers stay valid.
        for (const LV2_Feature& f : features_)
            featureList_.push_back(&f);
        featureList_.push_back(nullptr);
        instance_ = lilv_plugin_instantiate(plugin_, kRate, featureList_.data());
        if (instance_ == nullptr) return;

        LilvNode* audioClass = lilv_new_uri(world, LILV_URI_AUDIO_PORT);
        LilvNode* controlClass = lilv_new_uri(world, LILV_URI_CONTROL_PORT);
        LilvNode* inputClass = lilv_new_uri(world, LILV_URI_INPUT_PORT);
        LilvNode* atomClass = lilv_new_uri(world, LV2_ATOM__AtomPort);
        LilvNode* cvClass = lilv_new_uri(world, LILV_URI_CV_PORT);
        LilvNode* sideChain = lilv_new_uri(world, "http://lv2plug.in/ns/lv2core#isSideChain");
        const uint32_t ports = lilv_plugin_get_num_ports(plugin_);
        controls_.assign(ports, 0.0f);
        buffers_.assign(ports, std::vector<float>(kBlock, 0.0f));
        // Each atom port gets 4096 uint64 words (32 KiB), which keeps the buffer 8-byte aligned.
        atoms_.assign(ports, std::vector<uint64_t>(4096, 0));
        for (uint32_t i = 0; i < ports; ++i) {
            const LilvPort* port = lilv_plugin_get_port_by_index(plugin_, i);
            const bool input = lilv_port_is_a(plugin_, port, inputClass);
            if (lilv_port_is_a(plugin_, port, audioClass)) {
                // Only the first two audio inputs that are not sidechains, and the first two audio
                // outputs, are fed and read; other audio ports still get a buffer.
                const bool main = input && !lilv_port_has_property(plugin_, port, sideChain);
                if (main && mainInputs_.size() < 2) mainInputs_.push_back(i);
                if (!input && outputs_.size() < 2) outputs_.push_back(i);
                lilv_instance_connect_port(instance_, i, buffers_[i].data());
            } else if (lilv_port_is_a(plugin_, port, controlClass)) {
                LilvNode* def = nullptr;
                lilv_port_get_range(plugin_, port, &def, nullptr, nullptr);
                // The default comes from the port's range; for input ports, a candidate setting
                // with the same symbol then overrides it.
                if (def != nullptr) controls_[i] = lilv_node_as_float(def);
                lilv_node_free(def);
                const std::string symbol = lilv_node_as_string(lilv_port_get_symbol(plugin_, port));
                const auto setting = candidate.settings.find(symbol);
                if (setting != candidate.settings.end() && input) controls_[i] = setting->second;
                lilv_instance_connect_port(instance_, i, &controls_[i]);
            } else if (lilv_port_is_a(plugin_, port, atomClass)) {
                auto* atom = reinterpret_cast<LV2_Atom_Sequence*>(atoms_[i].data());
                atom->atom.type = urids.map(LV2_ATOM__Sequence);
                // An input sequence is an empty body with no events; an output is offered the
                // whole buffer, minus the atom header, as capacity.
                atom->atom.size = input ? sizeof(LV2_Atom_Sequence_Body) : 4096 * 8 - sizeof(LV2_Atom);
                if (!input) atomOutputs_.push_back(i);
                lilv_instance_connect_port(instance_, i, atom);
            } else if (lilv_port_is_a(plugin_, port, cvClass)) {
                lilv_instance_connect_port(instance_, i, buffers_[i].data());
            } else {
                // Ports of any other type are connected to null.
                lilv_instance_connect_port(instance_, i, nullptr);
            }
        }
        for (LilvNode* node : {audioClass, controlClass, inputClass, atomClass, cvClass, sideChain})
            lilv_node_free(node);
        atomSequence_ = urids.map(LV2_ATOM__Sequence);
        lilv_instance_activate(instance_);
    }
    ~Runner() {
        if (instance_ == nullptr) return;
        lilv_instance_deactivate(instance_);
        lilv_instance_free(instance_);
    }

    // Usable only with an instance and exactly two main inputs and two outputs found.
    bool ok() const { return instance_ != nullptr && mainInputs_.size() == 2 && outputs_.size() == 2; }
    const std::string& name() const { return name_; }

    // Renders `frames` frames of the programme from `position`; answers the nanoseconds spent in
    // run() by the clock on the wall and the thread's processor time for the whole stretch (which a
    // busy machine's preemptions do not inflate; the input copies it also counts are the same for
    // every plug-in and small).
    struct Spent {
        double wall = 0.0;
        double processor = 0.0;
    };
    Spent render(size_t position, size_t frames) {
        Spent spent;
        const double startProcessor = threadTime();
        for (size_t done = 0; done < frames; done += kBlock) {
            // The modulus is the programme length minus one block, so every 512-frame copy stays
            // inside the audio; main makes the programme exactly one block longer than frames.
            const size_t at = (position + done) % (audio_[0].size() - kBlock);
            for (size_t c = 0; c < 2; ++c)
                std::memcpy(buffers_[mainInputs_[c]].data(), audio_[c].data() + at, kBlock * sizeof(float));
            // Each output sequence gets its full capacity back before every run, because the
            // plug-in overwrites the size with what it wrote.
            for (const uint32_t i : atomOutputs_) {
                auto* atom = reinterpret_cast<LV2_Atom_Sequence*>(atoms_[i].data());
                atom->atom.type = atomSequence_;
                atom->atom.size = 4096 * 8 - sizeof(LV2_Atom);
            }
            // Wall time covers run() alone, while the processor time measured around the whole
            // loop also counts the input copies.
            const auto start = std::chrono::steady_clock::now();
            lilv_instance_run(instance_, kBlock);
            spent.wall +=
                std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
            // The peak looks at one sample per block, the middle one, as a rough check that audio
            // came through.
            peak_ = std::max(peak_, std::fabs(buffers_[outputs_[0]][kBlock / 2]));
        }
        spent.processor = threadTime() - startProcessor;
        return spent;
    }
    float peak() const { return peak_; }

private:
    static double threadTime() {
        timespec now{};
        // Processor time used by this thread only, in nanoseconds.
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) * 1.0e9 + static_cast<double>(now.tv_nsec);
    }

    std::string name_;
    const std::vector<std::vector<float>>& audio_;
    const LilvPlugin* plugin_ = nullptr;
    LilvInstance* instance_ = nullptr;
    int32_t block_ = 0;
    std::vector<LV2_Options_Option> options_;
    LV2_State_Map_Path mapPath_{};
    LV2_Worker_Schedule schedule_{};
    std::vector<LV2_Feature> features_;
    std::vector<const LV2_Feature*> featureList_;
    std::vector<float> controls_;
    std::vector<std::vector<float>> buffers_;
    std::vector<std::vector<uint64_t>> atoms_;
    std::vector<uint32_t> mainInputs_;
    std::vector<uint32_t> outputs_;
    std::vector<uint32_t> atomOutputs_;
    LV2_URID atomSequence_ = 0;
    float peak_ = 0.0f;
};

// lilv takes only absolute folders from LV2_PATH (a relative one fails as an invalid URI and the
// plug-in in it goes missing), so relative entries are made absolute first.
void absoluteLV2Path() {
    const char* path = std::getenv("LV2_PATH");
    // An unset LV2_PATH is left alone.
    if (path == nullptr) return;
    std::string result;
    std::string rest = path;
    for (;;) {
        const size_t colon = rest.find(':');
        const std::string entry = rest.substr(0, colon);
        // Empty entries, as from "::", are dropped.
        if (!entry.empty()) {
            std::error_code error;
            const std::filesystem::path absolute =
                entry.front() == '/' ? std::filesystem::path(entry)
                                     : std::filesystem::absolute(entry, error).lexically_normal();
            if (!result.empty()) result += ':';
            result += error ? entry : absolute.string();
        }
        if (colon == std::string::npos) break;
        rest.erase(0, colon + 1);
    }
    // Replaces the variable before lilv_world_load_all reads it.
    setenv("LV2_PATH", result.c_str(), 1);
}

} // namespace

int main(int argc, char** argv) {
    // Defaults: ten seconds of programme and five rounds.
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    // At least one second, rounded down to whole blocks: 10 s gives 480000 frames, which is 937
    // blocks, or 479744 frames.
    const auto frames = static_cast<size_t>(std::max(1.0, seconds) * kRate) / kBlock * kBlock;
    // One block longer, so the wrapped copy in render never runs off the end.
    const std::vector<std::vector<float>> audio = programme(frames + kBlock);

    absoluteLV2Path();
    LilvWorld* world = lilv_world_new();
    lilv_world_load_all(world);
    Urids urids;
    const std::vector<Candidate> candidates = {
        // Discrete stage at 4:1, fast attack; the optical stage left as the preset has it.
        {"VelmoranMC (stereo)",
         "https://www.corvane.com/plugins/velmoranmc/lv2#stereo",
         {{"discrete_ratio_1", 2.0f}, {"discrete_threshold_1", 8.0f}, {"discrete_attack_1", 2.0f}}},
        {"LSP Compressor Stereo",
         "http://lsp-plug.in/plugins/lv2/compressor_stereo",
         {{"al", 0.125f}, {"cr", 4.0f}, {"at", 10.0f}, {"rt", 100.0f}}},
        {"Calf Compressor",
         "http://calf.sourceforge.net/plugins/Compressor",
         {{"threshold", 0.125f}, {"ratio", 4.0f}, {"attack", 10.0f}, {"release", 100.0f}}},
        {"x42 darc (stereo)",
         "http://gareus.org/oss/lv2/darc#stereo",
         {{"threshold", -18.0f}, {"Ratio", 0.75f}, {"attack", 0.01f}, {"release", 0.1f}}},
    };
    std::vector<std::unique_ptr<Runner>> runners;
    for (const Candidate& c : candidates) {
        auto runner = std::make_unique<Runner>(world, urids, c, audio);
        // Plug-ins that are not installed, or that have no stereo pair, are listed and left out.
        if (runner->ok())
            runners.push_back(std::move(runner));
        else
            std::printf("%-24s not available (%s)\n", c.name, c.uri);
    }
    // Exit code 1 when none of them can run.
    if (runners.empty()) return 1;

    // Interleaved: every round runs each plug-in over the whole programme, in turn.
    std::vector<Runner::Spent> totals(runners.size());
    for (auto& runner : runners)
        runner->render(0, kBlock * 16); // warm-up
    for (int round = 0; round < rounds; ++round) {
        // Runners take turns within each round, so changes in machine load spread over all of
        // them.
        for (size_t r = 0; r < runners.size(); ++r) {
            const Runner::Spent spent = runners[r]->render(0, frames);
            totals[r].wall += spent.wall;
            totals[r].processor += spent.processor;
        }
    }

    std::printf("\n%zu stereo frames at %.0f Hz, blocks of %u, %d interleaved rounds\n\n", frames, kRate,
                kBlock, rounds);
    std::printf("%-24s %14s %14s %12s %10s\n", "plug-in", "ns per frame", "(wall clock)", "x realtime",
                "peak out");
    // Dividing the totals by every frame rendered in every round gives nanoseconds per frame.
    const double perFrame = 1.0 / (static_cast<double>(frames) * rounds);
    for (size_t r = 0; r < runners.size(); ++r) {
        const double processor = totals[r].processor * perFrame;
        std::printf("%-24s %14.1f %14.1f %12.0f %10.3f\n", runners[r]->name().c_str(), processor,
                    totals[r].wall * perFrame, 1.0e9 / kRate / processor,
                    static_cast<double>(runners[r]->peak()));
    }
    // The instances are freed before the world, since their plugins belong to it.
    runners.clear();
    lilv_world_free(world);
    return 0;
}
