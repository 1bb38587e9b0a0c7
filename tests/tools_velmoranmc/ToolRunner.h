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

// `input`: a file given as standard input (none: the test's own). `limitSeconds` (0: none) ends a
// tool that hangs with SIGALRM, so that a test of a hang fails instead of waiting forever.
// `closedStream` (0, 1 or 2) starts the tool with that standard stream closed.
ToolResult runTool(const std::string& home, const std::vector<std::string>& arguments,
                   const std::string& input = {}, unsigned limitSeconds = 0, int closedStream = -1);
// `first | second`, both the tool, through a real pipe: the exit code of the first that failed,
// standard output of the second, standard error of both.
ToolResult runPipeline(const std::string& home, const std::vector<std::string>& first,
                       const std::vector<std::string>& second);
// Starts the tool without waiting (output discarded); the caller waits for the process.
pid_t startTool(const std::string& home, const std::vector<std::string>& arguments);

// Lines of a text, without their line feeds.
std::vector<std::string> linesOf(const std::string& text);
