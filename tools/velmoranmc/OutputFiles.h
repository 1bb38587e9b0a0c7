#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "tools/velmoranmc/ToolError.h"

namespace velmoranmc {

// Where an output lands: the file a symbolic link names (the link stays), and the permissions an
// existing file keeps when it is replaced.
struct OutputTarget {
    std::string path;
    std::optional<mode_t> existingMode;
};

// Follows links, refuses folders, devices and read-only files. `role` names the file in messages.
bool resolveOutputTarget(const std::string& path, const char* role, OutputTarget& out, ToolError& error);

// Before a long render: the target is acceptable and a file can be made beside it.
bool checkOutputWritable(const std::string& path, const char* role, ToolError& error);

// Makes a hidden temporary file beside the target (registered for removal on signals); returns
// its descriptor, or -1 with the error set.
int createTemporaryBeside(const OutputTarget& target, const char* role, std::string& temporaryPath,
                          ToolError& error);
// Gives the temporary file the target's mode (or a new file's) and renames it into place.
bool moveIntoPlace(int fd, const std::string& temporaryPath, const OutputTarget& target, const char* role,
                   ToolError& error);
// Removes a temporary file and forgets it.
void discardTemporary(const std::string& temporaryPath);
// From now on each temporary file made is also named on `fd` ("temporary PATH", ended by a zero
// byte): a batch's child tells its parent what to remove should it die by a signal.
void reportTemporariesTo(int fd);

// Ctrl-C, SIGTERM, SIGHUP and SIGPIPE remove the temporary files still registered and stop the
// processes registered as children, then end the tool as the signal would.
void installCleanupOnSignals();
void registerChildProcess(pid_t pid);
void forgetChildProcess(pid_t pid);

// Run first: a closed standard input, output or error gets /dev/null, so that no file opened
// later takes its number (an input read as "standard output", warnings written into an output).
void occupyClosedStandardStreams();
// The stream (0, 1 or 2) was closed when the tool started: '-' cannot be used for it.
bool standardStreamWasClosed(int fd);

} // namespace velmoranmc
