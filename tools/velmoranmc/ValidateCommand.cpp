/*
 * Runs the validate command: it picks all checks or the one --check names, prints the component
 * and the seed, then runs each check from a fixed table, printing a pass or fail line with its
 * time. Each check draws from its own generator, derived from the shared seed and the check's key,
 * so the rerun command printed for a failure reproduces it. When the render counters are not
 * loaded and the real-time check will run, the process first tries to replace itself with a copy
 * started with the interposer library preloaded.
 */
#include "tools/velmoranmc/ValidateCommand.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "tools/velmoranmc/InstallLayout.h"
#include "tools/velmoranmc/UnitHost.h"
#include "tools/velmoranmc/ValidationCheck.h"

#ifndef VMC_RENDER_COUNTERS_LIBRARY
// An empty default makes fileExists fail, so without a build path only the environment variable or
// the installed copy can supply the interposer.
#define VMC_RENDER_COUNTERS_LIBRARY ""
#endif

namespace velmoranmc {

bool renderCountersLoaded();

namespace {

// One entry per check: the key that --check and the rerun line use, the title printed in the
// results, and the function that runs it.
struct Check {
    const char* key;
    const char* title;
    CheckOutcome (*run)(const ValidationContext&);
};

// Table order is both the run order and the order validationCheckNames lists.
constexpr Check kChecks[] = {
    {"open", "open and close", checkOpenAndClose},
    {"parameters", "parameters", checkParameters},
    {"rates", "sample rates and block sizes", checkSampleRatesAndBlockSizes},
    {"blocks", "random block sizes", checkRandomBlockSizes},
    {"formats", "rate and maximum frames changes", checkFormatChanges},
    {"automation", "random automation", checkRandomAutomation},
    {"bursts", "denormals and bursts", checkDenormalsAndBursts},
    {"clicks", "parameter sweeps", checkParameterClicks},
    {"bypass", "bypass and in place", checkBypassAndInPlace},
    {"state", "state and presets", checkStateRoundTrips},
    {"midi", "MIDI", checkMidi},
    {"channels", "channel configurations", checkChannelConfigurations},
    {"realtime", "render thread", checkRenderThread},
    {"editor", "editor while rendering", checkEditorWhileRendering},
};

// Set in the environment before the rerun, so the rerun process sees it and does not try to rerun
// itself again.
constexpr const char* kLoadedMark = "VMC_VALIDATE_UNDER_COUNTERS";

bool fileExists(const std::string& path) {
    return !path.empty() && ::access(path.c_str(), R_OK) == 0;
}

// The interposer to preload: VMC_RENDER_COUNTERS names it, else the one installed with the tool,
// else the one this build made.
std::string interposerLibrary() {
    const char* named = std::getenv("VMC_RENDER_COUNTERS");
    if (named != nullptr && named[0] != 0) return named;
    const std::string installed = besideInstalledTool(kInstalledInterposer);
    if (fileExists(installed)) return installed;
    return fileExists(VMC_RENDER_COUNTERS_LIBRARY) ? VMC_RENDER_COUNTERS_LIBRARY : "";
}

// Runs this command again with the interposer preloaded; returns only when that cannot be done.
void runAgainUnderInterposer(const std::vector<std::string>& arguments) {
    const std::string library = interposerLibrary();
    // Nothing is done without a library or when this process is already the rerun. Any existing
    // LD_PRELOAD entries are kept after the interposer.
    if (library.empty() || std::getenv(kLoadedMark) != nullptr) return;
    const char* preload = std::getenv("LD_PRELOAD");
    const std::string preloads = preload != nullptr && preload[0] != 0 ? library + ":" + preload : library;
    setenv("LD_PRELOAD", preloads.c_str(), 1);
    setenv(kLoadedMark, "1", 1);
    std::vector<char*> argv;
    // execv takes non-const char pointers; the argument strings stay valid because exec replaces
    // the process on success.
    static char program[] = "velmoranmc";
    argv.push_back(program);
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // Without this flush, output still buffered would be lost with the replaced process image.
    std::fflush(stdout);
    execv("/proc/self/exe", argv.data());
    // Reached only when execv failed.
    unsetenv(kLoadedMark); // carry on without it; the real-time check says why
}

std::string rerunCommand(const ValidateRequest& request, const char* key, uint64_t seed) {
    std::string command =
        std::string("velmoranmc validate --check ") + key + " --seed " + std::to_string(seed);
    if (request.quick) command += " --quick";
    if (request.componentsFolder) command += " --components '" + *request.componentsFolder + "'";
    return command;
}

} // namespace

std::mt19937_64 checkRandom(const ValidationContext& context, const char* checkKey) {
    uint64_t mixed = context.seed;
    // Each byte of the key is XORed in and the result multiplied by a large odd constant, so every
    // check draws a different stream from one seed, and the same seed and key always give the same
    // stream.
    for (const char* c = checkKey; *c != 0; ++c)
        mixed = (mixed ^ static_cast<unsigned char>(*c)) * 0x100000001B3ull;
    return std::mt19937_64(mixed);
}

std::string validationCheckNames() {
    std::string names;
    for (const Check& check : kChecks)
        names += (names.empty() ? "" : ", ") + std::string(check.key);
    return names;
}

bool runValidate(const ValidateRequest& request, ToolError& error) {
    const Check* only = nullptr;
    if (request.check) {
        for (const Check& check : kChecks)
            if (*request.check == check.key) only = &check;
        if (only == nullptr)
            return error.set(kExitUsage, "unknown check '" + *request.check + "'; the checks are " +
                                             validationCheckNames());
    }
    // Only a full run or the realtime check needs the counters; any other single check runs
    // without a rerun.
    if ((only == nullptr || std::string(only->key) == "realtime") && !renderCountersLoaded())
        runAgainUnderInterposer(request.arguments);

    ValidationContext context;
    context.componentsFolder = request.componentsFolder;
    context.quick = request.quick;
    // A drawn seed is the clock count reduced below one billion, so the printed seed has at most
    // nine digits for the rerun line.
    context.seed = request.seed
                       ? *request.seed
                       : static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) %
                             1000000000ull;
    {
        // Scoped so this instance closes before the checks open their own. The version word prints
        // as three fields: 0x00010203 prints 1.2.3.
        UnitHost host;
        if (!host.open(context.componentsFolder, error)) return false;
        std::printf("velmoranmc validate: %s, version %u.%u.%u, seed %llu%s\n", host.componentName().c_str(),
                    host.componentVersion() >> 16, (host.componentVersion() >> 8) & 0xFF,
                    host.componentVersion() & 0xFF, static_cast<unsigned long long>(context.seed),
                    context.quick ? ", quick" : "");
        std::fflush(stdout);
    }
    int passedCount = 0, failedCount = 0;
    for (const Check& check : kChecks) {
        if (only != nullptr && only != &check) continue;
        const auto start = std::chrono::steady_clock::now();
        const CheckOutcome outcome = check.run(context);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%s %-32s %s (%.1f s)\n", outcome.passed ? "  ok  " : "  FAIL", check.title,
                    outcome.detail.c_str(), seconds);
        if (!outcome.passed)
            std::printf("        rerun: %s\n", rerunCommand(request, check.key, context.seed).c_str());
        std::fflush(stdout);
        (outcome.passed ? passedCount : failedCount)++;
    }
    std::printf("%d passed, %d failed\n", passedCount, failedCount);
    if (failedCount > 0)
        return error.set(kExitFailure, "validation failed: " + std::to_string(failedCount) + " of " +
                                           std::to_string(passedCount + failedCount) + " checks");
    return true;
}

} // namespace velmoranmc
