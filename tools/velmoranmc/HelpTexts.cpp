/*
 * Holds each command's help page and the tool's overview as constant strings. A table pairs a
 * command name with its page, commandHelpText looks a name up in it, and usageText returns the
 * overview. Text shared by several pages is spliced in through two macros. Adjacent string-literal
 * concatenation joins them at compile time, and they are undefined again right after the table so
 * they reach no other code.
 */
#include <cstring>

#include "tools/velmoranmc/CommandLine.h"

namespace velmoranmc {
namespace {

// One row of the help table; both pointers refer to string literals of static storage, so any text
// handed out stays valid for the whole run.
struct HelpPage {
    // Exact name that commandHelpText compares against; "help" has a row of its own like any other
    // command.
    const char* command;
    // The full page, ending in a newline. It contains literal percent signs (for example "50 %"),
    // so it must be printed as data through fputs or "%s", never as a printf format.
    const char* text;
};

// Option lines for choosing the settings, shared by the render, curve and aliasing pages. Each
// line ends in a newline, so the macro can sit directly between other literals of a page without a
// separator.
#define VMC_SETTINGS_HELP                                                                                    \
    "  --preset NAME|NUMBER    a factory preset (see 'velmoranmc presets')\n"                                \
    "  --state FILE.aupreset   a saved state\n"                                                              \
    "  --set PARAM=VALUE       one parameter, after the preset or state; repeatable, applied in order\n"

// Explains how PARAM and VALUE are read; it closes the render, curve, aliasing and params pages.
// Its backslash continuations keep the adjacent literals in one macro body, and it carries a
// percent sign, so every page that includes it must not be used as a format string.
#define VMC_VALUE_HELP                                                                                       \
    "PARAM is an identifier (DRa1, kMix), an index (0-31) or a name (\"Discrete Ratio 1\").\n"               \
    "VALUE is read as you mean it: first as one of the texts the parameter shows, with or\n"                 \
    "without its unit and spacing (\"4:1\" or 4, \"5 ms\", 5ms or 5, Iron, \"Dual Mono\"), then as a\n"      \
    "number in the unit shown (kMix=50 is 50 %, VURf=-18 is -18.0 dB). The numbers an Audio\n"               \
    "Unit host uses need the prefix au: (au:2 is the third position of a switch, au:0.5 the\n"               \
    "middle of a continuous control).\n"

// Searched linearly in this order; names must be unique, because only the first match is ever
// returned. Where a page uses both macros, a literal "\n" between them leaves a blank line. Render
// instead appends its own options straight after the settings lines, so they read as one list.
// Figures written in these pages, such as the block limit of 8192 or the curve's rate range, are
// plain text here and not taken from any constant, so they change only when these strings are
// edited.
constexpr HelpPage kPages[] = {
    {"render",
     "usage: velmoranmc render IN OUT [options]\n"
     "       velmoranmc render IN... --out-dir DIR [-j N] [--suffix TEXT] [--format EXT] [options]\n"
     "\n"
     "Processes IN (any file libsndfile reads; mono or stereo) block by block at its sample rate\n"
     "and writes OUT in the format its extension names (.wav, .w64, .rf64, .caf: 32-bit float;\n"
     ".flac, .aiff: 24-bit; .ogg, .opus, .mp3). OUT never replaces IN, a read-only OUT is\n"
     "refused and a symbolic link is followed. '-' reads IN from standard input (a pipe is read\n"
     "whole first) and writes OUT to standard output (give --format: flac, ogg or au stream\n"
     "through a pipe; the summary then goes to standard error).\n"
     "\n" VMC_SETTINGS_HELP
     "  --key KEYFILE           feeds KEYFILE (same sample rate, not longer than IN; shorter is padded\n"
     "                          with silence) to the key input and switches Key In on unless --set\n"
     "                          names it. Key In on without a key file is warned about: the\n"
     "                          detectors then hear silence and nothing is compressed.\n"
     "  --block N               frames per render call (default 512, at most 8192)\n"
     "  --save-state FILE       writes the state used (checked before rendering); one file only,\n"
     "                          refused in a batch\n"
     "  --plot FILE.png         draws input and output level, their short-term loudness and each\n"
     "                          stage's gain reduction over the whole file\n"
     "  --out-dir DIR           renders every IN into DIR under its own base name\n"
     "  -j, --jobs N            files rendered at a time in a batch (default: the processors)\n"
     "  --suffix TEXT           added to each output's base name in a batch (\"song\" -> \"song-mc\")\n"
     "  --format EXT            the output format in a batch or for '-' (wav, flac, aiff, caf, w64,\n"
     "                          rf64, ogg, opus, mp3; a batch keeps each input's format otherwise)\n"
     "\n"
     "The summary gives, in and out, the integrated loudness (LUFS), the loudness range (LU), the\n"
     "largest short-term loudness (LUFS), the sample peak (dBFS) and the true peak (dBTP) of the\n"
     "broadcast loudness standard, measured by libebur128 on the output as written (formats with\n"
     "whole-number samples clip at full scale); then the largest gain reduction of each meter,\n"
     "the samples above full scale, and a warning when the true peak passes 0 dBTP although no\n"
     "sample does. The integrated loudness needs 0.4 s of audio, range and short-term 3 s. A\n"
     "batch prints one line per file (output loudness and true peak) and a total; a failed file\n"
     "does not stop the others, and the exit status is then 1. A file whose output would replace\n"
     "any input of the batch (by name or through a link) is refused.\n"
     "\n" VMC_VALUE_HELP},
    {"measure", "usage: velmoranmc measure FILE... [--csv]\n"
                "\n"
                "Measures files without rendering them, as the render summary does: integrated loudness\n"
                "(LUFS), loudness range (LU), largest short-term loudness (LUFS), sample peak (dBFS), true\n"
                "peak (dBTP), the samples above full scale and the length; one line per file. --csv prints\n"
                "a table with a heading instead (empty where a file is too short for a figure, -inf for\n"
                "silence). Every channel counts as a front channel; a mono file counts once. A file that\n"
                "cannot be read is reported and the others are measured; the exit status is then 1.\n"},
    {"curve", "usage: velmoranmc curve OUT.png [--preset P] [--state F] [--set PARAM=VALUE ...] [--rate HZ]\n"
              "                        [--csv]\n"
              "\n"
              "Measures the static transfer curve: a 1 kHz sine stepped from -60 to +6 dBFS through the\n"
              "unit, each step measured after it settles. OUT.png shows output level against input level\n"
              "and the gain reduction of each stage. --csv also prints the table on standard output.\n"
              "--rate sets the sample rate (8000 to 768000 Hz, default 48000 Hz).\n"
              "\n" VMC_SETTINGS_HELP "\n" VMC_VALUE_HELP},
    {"aliasing",
     "usage: velmoranmc aliasing OUT.png [--preset P] [--state F] [--set PARAM=VALUE ...] [--rate HZ]\n"
     "                           [--tones LIST] [--csv]\n"
     "\n"
     "Measures what the unit adds to sine tones at -1 dBFS: each tone plays on both channels for\n"
     "2 s, then 65536 frames of channel 1 are analysed. Per tone it reports, from 20 Hz to 20 kHz\n"
     "and in dB against the tone, the harmonics below the Nyquist frequency, the harmonics above it\n"
     "folded back into the band (aliasing) with the largest of them, and everything else (noise,\n"
     "sidebands of the gain's movement). OUT.png draws them against the tone frequency. --tones takes a\n"
     "comma-separated list in Hz (9000 or 9k; default 1k to 19k in 2 kHz steps); each is moved to\n"
     "the nearest analysis bin. --rate sets the sample rate (default 44100 Hz); --csv prints the\n"
     "table as comma-separated values.\n"
     "\n" VMC_SETTINGS_HELP "\n" VMC_VALUE_HELP},
    {"params", "usage: velmoranmc params [--preset P] [--state F] [--set PARAM=VALUE ...]\n"
               "\n"
               "Lists index, identifier, name, the values each parameter takes, its default and its current\n"
               "value (after the preset, state and settings given).\n"
               "\n" VMC_VALUE_HELP},
    {"presets", "usage: velmoranmc presets\n"
                "\n"
                "Lists the factory presets, numbered from 1 as their preset files are; --preset takes the\n"
                "number or the name.\n"},
    {"info", "usage: velmoranmc info\n"
             "\n"
             "Prints where the component was found, its registration and the plug-in information report.\n"},
    {"demo", "usage: velmoranmc demo [DIR] [--preset P] [--block N]\n"
             "\n"
             "Synthesises a few seconds of drums, bass and pad, renders them through a factory preset\n"
             "(\"Buss Heavy\" unless --preset says otherwise) and writes demo-input.wav and\n"
             "demo-output.wav into DIR (default ./velmoranmc-demo).\n"},
    {"screenshot",
     "usage: velmoranmc screenshot OUT.png [--preset P] [--state F] [--set PARAM=VALUE ...]\n"
     "                             [--input FILE [--at SECONDS]]\n"
     "\n"
     "Draws the whole panel (toolbar, panel, information bar) into OUT.png at two pixels per\n"
     "point; no X server is needed. --input first renders FILE through the unit up to --at\n"
     "SECONDS (default: its end), so that meters and lamps show that moment; a mono FILE gives\n"
     "the mono panel.\n"},
    {"gui", "usage: velmoranmc gui [--preset P] [--state F] [--set PARAM=VALUE ...] [--input FILE]\n"
            "                      [--save-state FILE]\n"
            "\n"
            "Opens the panel in a window on the X display (DISPLAY), as a host does. --input plays FILE\n"
            "through the unit in a loop at real-time pace (nothing is heard), so the meters move.\n"
            "Closing the window, Ctrl-C, SIGTERM or SIGHUP (the terminal closed) ends it; --save-state\n"
            "then writes the state the panel left. When the X display is lost, the state is saved all\n"
            "the same and the exit status is 1.\n"},
    {"validate",
     "usage: velmoranmc validate [--quick] [--seed N] [--check NAME]\n"
     "\n"
     "Opens the component as a host does and checks the plug-in contract: opening and closing,\n"
     "parameters, every sample rate and block size, random block sizes against one block, format\n"
     "changes, random automation, subnormals and NaN bursts, clicks in parameter sweeps, bypass\n"
     "and in-place rendering, state and presets, MIDI junk, channel layouts, no allocation or\n"
     "wait on the render thread, and the editor opened while rendering. One line per check, then\n"
     "\"N passed, M failed\"; exit status 1 when any failed, with the command that reruns it.\n"
     "--quick samples the long checks (well under a minute), --seed repeats the random parts,\n"
     "--check runs one check. The render-thread check runs under the interposer this build made\n"
     "(VMC_RENDER_COUNTERS names another).\n"},
    {"help", "usage: velmoranmc help [COMMAND]\n"
             "\n"
             "Prints the overview, or the page of COMMAND (also: velmoranmc COMMAND --help).\n"},
};

#undef VMC_SETTINGS_HELP
#undef VMC_VALUE_HELP

} // namespace

// Compares with std::string's operator== against each C-string name, so the match is exact and
// case-sensitive. An unknown or empty command gives nullptr, which callers must check before
// printing.
const char* commandHelpText(const std::string& command) {
    for (const HelpPage& page : kPages)
        if (command == page.command) return page.text;
    return nullptr;
}

// Returns one literal, so the pointer is never freed. Its command list is plain text, not built
// from kPages, so a command added to the table must also be added here to appear in the overview.
// Its "50 %" also rules it out as a printf format.
const char* usageText() {
    return "velmoranmc: the command-line host of the Velmoran Mastering Compressor Audio Unit.\n"
           "\n"
           "usage: velmoranmc [-q|-v] [--components DIR] COMMAND [options]\n"
           "\n"
           "commands:\n"
           "  render IN OUT        process a file (or many: render IN... --out-dir DIR)\n"
           "  measure FILE...      loudness, range and true peak of files, without rendering\n"
           "  curve OUT.png        measure and draw the static transfer curve\n"
           "  aliasing OUT.png     measure harmonic and folded content of sine tones\n"
           "  params               list the parameters and the values they take\n"
           "  presets              list the factory presets\n"
           "  info                 show the component found and its information report\n"
           "  demo [DIR]           render a synthesised programme through a preset\n"
           "  screenshot OUT.png   draw the panel into a picture\n"
           "  gui                  open the panel in a window\n"
           "  validate             check the plug-in contract as a host's validator does\n"
           "  help [COMMAND]       this overview, or one command's page\n"
           "\n"
           "global options:\n"
           "  --components DIR     the folder holding VelmoranMC.component (default: the one installed\n"
           "                       with the tool, lib/velmoranmc/Components beside its bin/, or the\n"
           "                       bundle of this build; then the user's Audio/Plug-Ins/Components)\n"
           "  -q, --quiet          only results and errors (no summary, progress or warnings)\n"
           "  -v, --verbose        also where the component came from and how fast it rendered\n"
           "  -h, --help           help; with a command, that command's page\n"
           "  --version            the tool's version\n"
           "  --                   ends the options: what follows are file names\n"
           "\n"
           "PARAM=VALUE: a parameter by identifier, index or name; VALUE as the parameter shows it\n"
           "(\"4:1\", 4, \"5 ms\", 50 %), or au:N for the Audio Unit host's own number. See\n"
           "'velmoranmc help render'.\n"
           "\n"
           "exit status: 0 done, 1 the unit failed, no window could be opened or some files of a\n"
           "batch failed, 2 command line (syntax, unknown preset or parameter, value out of range),\n"
           "3 input file, 4 component not found or damaged, 5 output file.\n";
}

} // namespace velmoranmc
