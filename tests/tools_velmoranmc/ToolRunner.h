#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// Runs the built velmoranmc as a user would, in a folder of its own: the working folder, HOME
// and the XDG folders all point into it, so nothing outside is read or written.
struct ToolResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// `input`: a file given as standard input (none: the test's own).
ToolResult runTool(const std::string& home, const std::vector<std::string>& arguments,
                   const std::string& input = {});
// Starts the tool without waiting (output discarded); the caller waits for the process.
pid_t startTool(const std::string& home, const std::vector<std::string>& arguments);

// Lines of a text, without their line feeds.
std::vector<std::string> linesOf(const std::string& text);
