/*
 * Runs the render command, for one file or for a batch. runRender checks that the output's
 * extension agrees with --format, calls renderFile and prints the summary. runBatch first derives
 * each output path in outDir and marks any input whose output would overwrite an input or collide
 * with another output. It then forks at most `jobs` children at a time, each rendering one file
 * and sending its temporaries and a one-line result through a pipe. The parent reaps children with
 * waitpid, reads each pipe, removes the temporaries of children killed by a signal, reports each
 * result and returns an error when any file failed.
 */
#include "tools/velmoranmc/RenderCommand.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>

#include "framework/base/TQAsciiCase.h"
#include "tools/velmoranmc/FileIdentity.h"
#include "tools/velmoranmc/OutputFiles.h"

namespace velmoranmc {
namespace {

std::string baseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "take 3.final.wav" -> {"take 3.final", "wav"}.
std::pair<std::string, std::string> splitExtension(const std::string& name) {
    const size_t dot = name.find_last_of('.');
    // A dot at position 0 is part of a hidden name, not an extension: ".wav" gives {".wav", ""},
    // while "song." gives {"song", ""}.
    if (dot == std::string::npos || dot == 0) return {name, ""};
    return {name.substr(0, dot), name.substr(dot + 1)};
}

// Creates each missing prefix ending at a slash, then the whole path. For "out/a/b" it tries
// "out", "out/a" and then "out/a/b". A leading slash gives an empty prefix, which is skipped.
// EEXIST is tolerated for a folder that appears between the stat and the mkdir.
bool makeFolder(const std::string& folder, ToolError& error) {
    struct stat info {};
    // An existing path that is not a folder is refused rather than created over.
    if (::stat(folder.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return true;
        return error.set(kExitOutput, "--out-dir '" + folder + "' is not a folder");
    }
    std::string partial;
    for (size_t i = 0; i <= folder.size(); ++i) {
        if (i < folder.size() && folder[i] != '/') continue;
        partial = folder.substr(0, i);
        if (partial.empty() || ::stat(partial.c_str(), &info) == 0) continue;
        if (::mkdir(partial.c_str(), 0777) != 0 && errno != EEXIST)
            return error.set(kExitOutput, "cannot make --out-dir '" + folder + "': " + std::strerror(errno));
    }
    return true;
}

// One file of a batch, in a process of its own: a crash or a failure stays with that file.
struct BatchItem {
    // A copy of the common request with this file's input and derived output, and with its format
    // cleared.
    RenderRequest request;
    std::string problem; // found before rendering: the file is not started
    // -1 until the item's child is started; problem items never get a child.
    pid_t pid = -1;
    int pipe = -1;
};

// Never returns: it ends in _exit, so the child skips the parent's remaining loop and atexit
// handlers. That is why stderr is flushed by hand first. The result line goes last on the pipe,
// with no zero byte after it.
void runChild(const BatchItem& item, int writeEnd) {
    RenderOutcome outcome;
    ToolError error;
    std::string line;
    int status = kExitOk;
    if (renderFile(item.request, outcome, error)) {
        line = "ok " + batchLine(item.request, outcome);
    } else {
        line = "failed " + item.request.input + ": " + error.message;
        // A failure that carries kExitOk still exits nonzero, so the parent never reads it as
        // success.
        status = error.exitCode == kExitOk ? kExitFailure : error.exitCode;
    }
    // The parent splits the pipe's contents on zero bytes and prints the result as one line, so
    // these characters must not appear in it.
    for (char& c : line)
        if (c == '\n' || c == '\r' || c == '\0') c = ' ';
    size_t done = 0;
    while (done < line.size()) {
        const ssize_t wrote = ::write(writeEnd, line.data() + done, line.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        // A write error abandons the rest of the line. The parent then reports whatever prefix it
        // received, or an abnormal end.
        if (wrote <= 0) break;
        done += static_cast<size_t>(wrote);
    }
    ::close(writeEnd);
    std::fflush(stderr);
    ::_exit(status);
}

// Reads until end of file, which comes only once every write end is closed. The parent closes its
// own copy right after fork for this reason. A read error ends the read with what was read so far.
std::string readAll(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        text.append(buffer, static_cast<size_t>(got));
    }
    return text;
}

} // namespace

bool runRender(const RenderRequest& request, ToolError& error) {
    // Checked only when writing to a file with --format given. "mix.WAV" with --format flac
    // compares "wav" to "flac" and is refused, while a name with no extension passes.
    if (request.format && request.output != "-") {
        const std::string extension = splitExtension(baseName(request.output)).second;
        const std::string lower = TQAsciiLowered(extension);
        if (!lower.empty() && lower != *request.format)
            return error.set(kExitUsage, "OUT '" + request.output + "' ends in ." + extension +
                                             " but --format says " + *request.format + "; give one of them");
    }
    if (request.output == "-" && !request.format)
        return error.set(kExitUsage,
                         "writing to standard output needs --format (flac, ogg or au stream through a "
                         "pipe; wav and others need a file)");
    RenderOutcome outcome;
    if (!renderFile(request, outcome, error)) return false;
    if (request.verbosity != Verbosity::Quiet)
        printRenderSummary(request.output == "-" ? stderr : stdout, request, outcome);
    return true;
}

bool runBatch(const BatchRequest& batch, ToolError& error) {
    const auto started = std::chrono::steady_clock::now();
    if (!makeFolder(batch.outDir, error)) return false;
    // Every output is checked against every input before any work starts: a later file's
    // output may be an earlier file's input (a previous run's output, a link to an input).
    std::map<std::string, std::string> inputs; // identity -> the input
    // Keyed by identity, so two spellings of the same input share one entry and emplace keeps the
    // first.
    for (const std::string& input : batch.inputs)
        if (input != "-") inputs.emplace(fileIdentity(input), input);
    std::vector<BatchItem> items;
    std::map<std::string, std::string> claimed; // identity of an output -> the input that writes it
    for (const std::string& input : batch.inputs) {
        BatchItem item;
        item.request = batch.common;
        item.request.input = input;
        const auto [stem, extension] = splitExtension(baseName(input));
        // Without --format, the output keeps the input's extension. An input with no extension
        // gives an output with none.
        const std::string format = batch.common.format.value_or(extension);
        item.request.output = batch.outDir + "/" + stem + batch.suffix + (format.empty() ? "" : "." + format);
        // From here on the format is carried only by the output's extension.
        item.request.format.reset();
        const std::string output = fileIdentity(item.request.output);
        const auto replaced = inputs.find(output);
        // An input named "-" is refused first. Next comes an output matching this file's own
        // input, then an output matching another input, then an output already claimed by an
        // earlier item.
        if (input == "-")
            item.problem = "standard input cannot be part of a batch";
        else if (replaced != inputs.end() && refersToSameFile(item.request.output, input))
            item.problem = "its output would replace it; give another --out-dir or a --suffix";
        else if (replaced != inputs.end())
            item.problem = "its output '" + item.request.output + "' would replace '" + replaced->second +
                           "', another input of this batch; give another --out-dir or a --suffix";
        else if (claimed.count(output) != 0)
            item.problem = "its output '" + item.request.output + "' is also the output of '" +
                           claimed[output] + "'; give --suffix or rename one";
        // Runs even for problem items and never overwrites a claim. The first input to claim an
        // output keeps it and may still render, while later ones are refused.
        claimed.emplace(output, input);
        items.push_back(item);
    }

    const long processors = ::sysconf(_SC_NPROCESSORS_ONLN);
    // --jobs 0 means one job per online processor, or a single job when sysconf cannot tell.
    const size_t jobs = batch.jobs > 0 ? batch.jobs : static_cast<size_t>(processors > 0 ? processors : 1);
    const bool quiet = batch.common.verbosity == Verbosity::Quiet;
    size_t next = 0, running = 0, failed = 0;
    std::map<pid_t, size_t> byProcess;
    // Failures are counted and always printed to stderr. Successes go to stdout and are silenced
    // by quiet.
    auto report = [&](const std::string& text, bool ok) {
        if (!ok) ++failed;
        if (!quiet || !ok)
            std::fprintf(ok ? stdout : stderr, "%s%s\n", ok ? "  " : "velmoranmc: ", text.c_str());
        std::fflush(ok ? stdout : stderr);
    };
    // Flushed before the first fork so that buffered output is not copied into every child and
    // printed again.
    std::fflush(stdout);
    std::fflush(stderr);
    while (next < items.size() || running > 0) {
        while (next < items.size() && running < jobs) {
            BatchItem& item = items[next++];
            // A problem item is reported as failed without starting a child, so it takes no job
            // slot.
            if (!item.problem.empty()) {
                report(item.request.input + ": " + item.problem, false);
                continue;
            }
            int ends[2];
            if (::pipe(ends) != 0)
                return error.set(kExitFailure, std::string("cannot start a render: ") + std::strerror(errno));
            const pid_t pid = ::fork();
            if (pid < 0) {
                ::close(ends[0]);
                ::close(ends[1]);
                return error.set(kExitFailure, std::string("cannot start a render: ") + std::strerror(errno));
            }
            if (pid == 0) {
                ::close(ends[0]);
                // Several children share one terminal, so none of them draws a progress bar.
                item.request.showProgress = false;
                reportTemporariesTo(ends[1]);
                runChild(item, ends[1]);
            }
            ::close(ends[1]);
            registerChildProcess(pid);
            item.pid = pid;
            item.pipe = ends[0];
            // `next` has already moved past this item, so its index is next - 1.
            byProcess[pid] = next - 1;
            ++running;
        }
        // Reached when the last items left were all problem items, so there is nothing to wait
        // for.
        if (running == 0) break;
        int status = 0;
        // Waits for any child at all. A pid that is not one of these renders is skipped at the
        // find below.
        const pid_t done = ::waitpid(-1, &status, 0);
        if (done < 0) {
            if (errno == EINTR) continue;
            return error.set(kExitFailure, std::string("lost track of the renders: ") + std::strerror(errno));
        }
        const auto found = byProcess.find(done);
        if (found == byProcess.end()) continue;
        forgetChildProcess(done);
        --running;
        BatchItem& item = items[found->second];
        // The child's temporary files, each ended by a zero byte, then its result.
        std::string line = readAll(item.pipe);
        ::close(item.pipe);
        std::vector<std::string> temporaries;
        // Each piece ended by a zero byte is examined. Pieces starting with "temporary " (10
        // characters) give the path after that prefix. Whatever follows the last zero byte is the
        // result line.
        for (size_t end = line.find('\0'); end != std::string::npos; end = line.find('\0')) {
            if (line.rfind("temporary ", 0) == 0) temporaries.push_back(line.substr(10, end - 10));
            line.erase(0, end + 1);
        }
        // A child killed by a signal could not remove its own.
        if (WIFSIGNALED(status))
            for (const std::string& temporary : temporaries)
                ::unlink(temporary.c_str());
        // Success needs both a zero exit and an "ok " line. A zero exit with no such line still
        // counts as an abnormal end.
        const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && line.rfind("ok ", 0) == 0;
        if (ok)
            report(line.substr(3), true);
        else if (line.rfind("failed ", 0) == 0)
            report(line.substr(7), false);
        else
            report(item.request.input + ": the render ended abnormally" +
                       (WIFSIGNALED(status) ? std::string(" (") + strsignal(WTERMSIG(status)) + ")"
                                            : std::string()),
                   false);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (!quiet)
        std::printf("velmoranmc: %zu of %zu files rendered into '%s' in %.1f s, %zu at a time\n",
                    items.size() - failed, items.size(), batch.outDir.c_str(), seconds, jobs);
    std::fflush(stdout);
    // Every file failing gets its own message. A batch in which nothing failed returns true.
    if (failed > 0 && failed == items.size())
        return error.set(kExitFailure,
                         items.size() == 1
                             ? std::string("the file failed; nothing was rendered")
                             : "all " + std::to_string(items.size()) + " files failed; nothing was rendered");
    if (failed > 0)
        return error.set(kExitFailure, std::to_string(failed) + " of " + std::to_string(items.size()) +
                                           " files failed; the others were rendered");
    return true;
}

} // namespace velmoranmc
