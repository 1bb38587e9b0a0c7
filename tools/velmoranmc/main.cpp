/*
 * Entry point of the velmoranmc command-line tool. It parses the arguments into a CommandLine, and
 * dispatch then builds the request that the chosen subcommand needs and runs it. A failure in
 * parsing or in a command sets a ToolError; its message is printed as one line on stderr, and its
 * exit code becomes the process status. Settings shared by several commands (preset, state file
 * and settings text) are gathered into a SettingsRequest before the switch.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "tools/velmoranmc/AliasingCommand.h"
#include "tools/velmoranmc/CommandLine.h"
#include "tools/velmoranmc/CurveCommand.h"
#include "tools/velmoranmc/DemoCommand.h"
#include "tools/velmoranmc/GuiCommand.h"
#include "tools/velmoranmc/ListCommands.h"
#include "tools/velmoranmc/LoudnessReport.h"
#include "tools/velmoranmc/OutputFiles.h"
#include "tools/velmoranmc/RenderCommand.h"
#include "tools/velmoranmc/ScreenshotCommand.h"
#include "tools/velmoranmc/ValidateCommand.h"

#ifndef VMC_TOOL_VERSION_TEXT
// Printed by the version command when the build defines no version text.
#define VMC_TOOL_VERSION_TEXT "unknown"
#endif

using namespace velmoranmc;

namespace {

// Returns the runner's result for each case, with `error` set when it fails.
bool dispatch(const CommandLine& command, const std::vector<std::string>& arguments, ToolError& error) {
    SettingsRequest settings;
    settings.preset = command.preset;
    settings.stateFile = command.stateFile;
    settings.settings = command.settings;
    switch (command.subcommand) {
    case Subcommand::Help:
        std::fputs(command.helpTopic ? commandHelpText(*command.helpTopic) : usageText(), stdout);
        return true;
    case Subcommand::Version:
        std::printf("velmoranmc %s\n", VMC_TOOL_VERSION_TEXT);
        return true;
    case Subcommand::Render: {
        RenderRequest request;
        request.keyFile = command.keyFile;
        request.saveStateFile = command.saveStateFile;
        request.componentsFolder = command.componentsFolder;
        request.format = command.format;
        request.plotFile = command.plotFile;
        request.settings = settings;
        // The key-in switch is on exactly when a key file was given.
        request.settings.switchKeyInOn = command.keyFile.has_value();
        request.blockSize = command.blockOrDefault();
        request.verbosity = command.verbosity;
        // An output folder selects batch mode: all positionals become inputs, and the single-file
        // request is copied in as the common part.
        if (command.outDir) {
            BatchRequest batch;
            batch.inputs = command.positionals;
            batch.outDir = *command.outDir;
            batch.suffix = command.suffix.value_or("");
            batch.jobs = command.jobs.value_or(0);
            batch.common = request;
            return runBatch(batch, error);
        }
        // Without an output folder, the first two positionals are the input and output files.
        request.input = command.positionals[0];
        request.output = command.positionals[1];
        return runRender(request, error);
    }
    case Subcommand::Measure:
        return runMeasure(command.positionals, command.csv, error);
    case Subcommand::Curve: {
        CurveRequest request;
        request.output = command.positionals[0];
        request.componentsFolder = command.componentsFolder;
        request.settings = settings;
        // Default rates differ by command: 48000 Hz for curve and 44100 Hz for aliasing.
        request.sampleRate = command.rate.value_or(48000.0);
        request.csv = command.csv;
        return runCurve(request, error);
    }
    case Subcommand::Aliasing: {
        AliasingRequest request;
        request.output = command.positionals[0];
        request.componentsFolder = command.componentsFolder;
        request.settings = settings;
        request.sampleRate = command.rate.value_or(44100.0);
        request.csv = command.csv;
        std::string message;
        // Tones are parsed only when given; a parse error exits with the usage code and the
        // parser's message.
        if (command.tones && !parseTones(*command.tones, request.tones, message))
            return error.set(kExitUsage, "--tones: " + message);
        return runAliasing(request, error);
    }
    case Subcommand::Params:
        return runParams(command.componentsFolder, settings, error);
    case Subcommand::Presets:
        return runPresets(command.componentsFolder, error);
    case Subcommand::Info:
        return runInfo(command.componentsFolder, error);
    case Subcommand::Demo:
        // With no positional, runDemo receives nullopt.
        return runDemo(command.positionals.empty() ? std::nullopt
                                                   : std::optional<std::string>(command.positionals[0]),
                       command.preset, command.blockOrDefault(), command.componentsFolder, error);
    case Subcommand::Screenshot: {
        ScreenshotRequest request;
        request.output = command.positionals[0];
        // Screenshot and gui fill the panel fields the same way: input file, components folder and
        // settings.
        request.panel = {command.inputFile, command.componentsFolder, settings};
        request.atSeconds = command.atSeconds;
        return runScreenshot(request, error);
    }
    case Subcommand::Gui: {
        GuiRequest request;
        request.panel = {command.inputFile, command.componentsFolder, settings};
        request.saveStateFile = command.saveStateFile;
        return runGui(request, error);
    }
    case Subcommand::Validate: {
        ValidateRequest request;
        request.componentsFolder = command.componentsFolder;
        request.quick = command.quick;
        request.seed = command.seed;
        request.check = command.check;
        // Validate also receives the raw arguments.
        request.arguments = arguments;
        return runValidate(request, error);
    }
    }
    // Reached only for a subcommand value that no case handles.
    return error.set(kExitUsage, "unknown command");
}

} // namespace

int main(int argc, char** argv) {
    occupyClosedStandardStreams();
    // Drops argv[0]; when argc is 0, both ends are argv and the list is empty instead of reading
    // past argv.
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
    CommandLine command;
    ToolError error;
    // Interrupted or cut-off runs leave no hidden temporary files behind.
    installCleanupOnSignals();
    // Dispatch runs only when parsing succeeded; both kinds of failure share the reporting below.
    if (!parseCommandLine(arguments, command, error) || !dispatch(command, arguments, error)) {
        // Flushing stdout first makes output already written appear before the error line.
        std::fflush(stdout);
        // One line, whatever the message held.
        for (char& c : error.message)
            if (c == '\n' || c == '\r') c = ' ';
        std::fprintf(stderr, "velmoranmc: %s\n", error.message.c_str());
        // A failure that left the exit code at kExitOk still exits with kExitFailure, so a failed
        // run never reports success.
        return error.exitCode == kExitOk ? kExitFailure : error.exitCode;
    }
    return kExitOk;
}
