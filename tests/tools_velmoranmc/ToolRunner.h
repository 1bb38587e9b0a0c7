#pragma once

#include <string>
#include <vector>

// Runs the built velmoranmc as a user would, in a folder of its own: the working folder, HOME
// and the XDG folders all point into it, so nothing outside is read or written.
struct ToolResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

ToolResult runTool(const std::string& home, const std::vector<std::string>& arguments);

// Lines of a text, without their line feeds.
std::vector<std::string> linesOf(const std::string& text);
