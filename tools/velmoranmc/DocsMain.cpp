// Writes the manual page and the bash completion of `velmoranmc` at build time, from the help
// texts and the option table the tool itself prints and parses:
//   vmc_tool_docs man OUT.1 VERSION
//   vmc_tool_docs completion OUT
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/velmoranmc/CommandLine.h"

using namespace velmoranmc;

namespace {

// One line of help text as roff: backslashes doubled, and a line that would start with a
// control character made plain text.
std::string roffLine(const std::string& line) {
    std::string out;
    // "\&" is a zero-width escape, so a leading '.' or '\'' is printed instead of being read as a
    // request.
    if (!line.empty() && (line[0] == '.' || line[0] == '\'')) out = "\\&";
    for (char c : line) {
        // A backslash becomes \e, which prints a backslash; '-' becomes \- so options show as
        // minus signs rather than hyphens.
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    return out;
}

// A help text kept as the tool prints it: its lines unfilled.
void preformatted(std::ostream& out, const std::string& text) {
    // No-fill mode keeps the line breaks and indentation the help text has; an empty line becomes
    // an .sp request.
    out << ".nf\n";
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        out << (line.empty() ? std::string(".sp") : roffLine(line)) << "\n";
    out << ".fi\n";
}

// The overview without its first line (the NAME section says it) and usage line.
std::string overviewBody() {
    // Drops up to two leading blocks that end at a blank line; with fewer blocks it stops and
    // keeps what remains.
    std::string text = usageText();
    for (int skip = 0; skip < 2; ++skip) {
        const size_t end = text.find("\n\n");
        if (end == std::string::npos) break;
        text.erase(0, end + 2);
    }
    return text;
}

std::string manPage(const std::string& version) {
    std::ostringstream out;
    // The date field of .TH is left empty.
    out << ".TH VELMORANMC 1 \"\" \"velmoranmc " << version << "\" \"User Commands\"\n"
        << ".SH NAME\n"
        << "velmoranmc \\- the command-line host of the Velmoran Mastering Compressor\n"
        << ".SH SYNOPSIS\n"
        << ".B velmoranmc\n"
        << "[\\fB\\-q\\fR|\\fB\\-v\\fR] [\\fB\\-\\-components\\fR \\fIDIR\\fR] \\fICOMMAND\\fR "
           "[\\fIoptions\\fR]\n"
        << ".SH DESCRIPTION\n"
        << "Renders, measures and checks audio through the Velmoran Mastering Compressor, and opens its\n"
        << "panel. The same pages are printed by \\fBvelmoranmc help\\fR \\fICOMMAND\\fR.\n";
    preformatted(out, overviewBody());
    out << ".SH COMMANDS\n";
    for (const CommandOptions& command : commandOptionTable()) {
        const char* page = commandHelpText(command.command);
        // A command with no help page gets no section here, though it still takes part in
        // completion.
        if (page == nullptr) continue;
        out << ".SS " << command.command << "\n";
        preformatted(out, page);
    }
    out << ".SH FILES\n"
        << ".TP\n.I PREFIX/lib/velmoranmc/Components/VelmoranMC.component\n"
        << "the Audio Unit component the tool opens unless \\fB\\-\\-components\\fR names another folder\n"
        << ".TP\n.I PREFIX/lib/lv2/VelmoranMC.lv2\n"
        << "the LV2 plug-ins (stereo and mono) for LV2 hosts\n"
        << ".SH SEE ALSO\n"
        << ".BR lv2ls (1),\n.BR jalv (1)\n";
    return out.str();
}

// Words joined by single spaces; an empty list gives an empty string.
std::string join(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : " ") + word;
    return text;
}

// Commands and options from the table; preset names and parameter identifiers from the
// installed tool itself when asked, so that they are always the unit's own.
std::string completion() {
    // valued gathers every option, per command and global, that takes a value, for the generated
    // script.
    std::vector<std::string> commands, valued;
    std::ostringstream cases;
    for (const CommandOptions& command : commandOptionTable()) {
        commands.push_back(command.command);
        cases << "        " << command.command << ") options=\"" << join(command.options) << "\" ;;\n";
        for (const std::string& option : command.options)
            if (optionTakesValue(option)) valued.push_back(option);
    }
    for (const std::string& option : globalOptionNames())
        if (optionTakesValue(option)) valued.push_back(option);

    std::ostringstream out;
    // The script finds the command as the first word that is neither an option nor the value of a
    // valued option, the list padded with spaces so only whole words match. After --preset, --set
    // and the other listed options it completes by value kind whatever the command; preset and
    // parameter names come from running the word being completed as COMP_WORDS[0], with IFS set to
    // newline and printf %q keeping names with spaces whole. Otherwise it offers commands and
    // global options, command names after help, the command's options after a dash, and files.
    out << "# bash completion for velmoranmc (generated from its option table)\n"
        << "_velmoranmc_presets() {\n"
        << "    \"$1\" presets 2>/dev/null | sed -n 's/^ *[0-9][0-9]*  //p'\n"
        << "}\n"
        << "_velmoranmc_parameters() {\n"
        << "    \"$1\" params 2>/dev/null | awk 'NR > 1 && $2 != \"-\" { print $2 }'\n"
        << "}\n"
        << "_velmoranmc() {\n"
        << "    local cur prev word command options i\n"
        << "    cur=${COMP_WORDS[COMP_CWORD]}\n"
        << "    prev=${COMP_WORDS[COMP_CWORD-1]}\n"
        << "    COMPREPLY=()\n"
        << "    command=\n"
        << "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
        << "        word=${COMP_WORDS[i]}\n"
        << "        case \" " << join(valued) << " \" in *\" $word \"*) ((i++)); continue ;; esac\n"
        << "        case $word in -*) continue ;; esac\n"
        << "        command=$word\n"
        << "        break\n"
        << "    done\n"
        << "    case $prev in\n"
        << "    --preset)\n"
        << "        local IFS=$'\\n' name\n"
        << "        for name in $(_velmoranmc_presets \"${COMP_WORDS[0]}\"); do\n"
        << "            [[ $name == \"$cur\"* ]] && COMPREPLY+=(\"$(printf '%q' \"$name\")\")\n"
        << "        done\n"
        << "        return ;;\n"
        << "    --set)\n"
        << "        compopt -o nospace 2>/dev/null\n"
        << "        COMPREPLY=($(compgen -W \"$(_velmoranmc_parameters \"${COMP_WORDS[0]}\")\" -S = -- "
           "\"$cur\"))\n"
        << "        return ;;\n"
        << "    --format)\n"
        << "        COMPREPLY=($(compgen -W \"wav flac aiff caf w64 rf64 ogg opus mp3\" -- \"$cur\"))\n"
        << "        return ;;\n"
        << "    --components|--out-dir)\n"
        << "        COMPREPLY=($(compgen -d -- \"$cur\"))\n"
        << "        return ;;\n"
        << "    --block|--jobs|-j|--seed|--check|--suffix|--at|--rate)\n"
        << "        return ;;\n"
        << "    --state|--save-state|--key|--input|--plot)\n"
        << "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
        << "        return ;;\n"
        << "    esac\n"
        << "    if [[ -z $command ]]; then\n"
        << "        COMPREPLY=($(compgen -W \"" << join(commands) << " " << join(globalOptionNames())
        << "\" -- \"$cur\"))\n"
        << "        return\n"
        << "    fi\n"
        << "    case $command in\n"
        << cases.str() << "        *) options= ;;\n"
        << "    esac\n"
        << "    if [[ $command == help ]]; then\n"
        << "        COMPREPLY=($(compgen -W \"" << join(commands) << "\" -- \"$cur\"))\n"
        << "    elif [[ $cur == -* ]]; then\n"
        << "        COMPREPLY=($(compgen -W \"$options " << join(globalOptionNames()) << "\" -- \"$cur\"))\n"
        << "    else\n"
        << "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
        << "    fi\n"
        << "}\n"
        << "complete -o filenames -F _velmoranmc velmoranmc\n";
    return out.str();
}

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    // Closing before the check makes a failed final flush count as a failure.
    file.close();
    if (!file) {
        std::fprintf(stderr, "vmc_tool_docs: cannot write '%s'\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // Exits 0 on success, 1 when the file cannot be written, 2 on a wrong command line.
    if (arguments.size() == 3 && arguments[0] == "man")
        return writeFile(arguments[1], manPage(arguments[2])) ? 0 : 1;
    if (arguments.size() == 2 && arguments[0] == "completion")
        return writeFile(arguments[1], completion()) ? 0 : 1;
    std::fprintf(stderr, "usage: vmc_tool_docs man OUT.1 VERSION | completion OUT\n");
    return 2;
}
