/*
 * Builds the demo in a fixed order: the folder is made, the synthesised programme is written into
 * it as a stereo WAV and committed, and only then is that file rendered through the preset into a
 * second WAV beside it.
 */
#include "tools/velmoranmc/DemoCommand.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tools/velmoranmc/AudioFiles.h"
#include "tools/velmoranmc/DemoProgramme.h"
#include "tools/velmoranmc/FileIdentity.h"
#include "tools/velmoranmc/RenderCommand.h"

namespace velmoranmc {
namespace {

// Creates the folder and any missing parents.
bool makeFolders(const std::string& path, ToolError& error) {
    if (isExistingFolder(path)) return true;
    // Walks each prefix that ends at a slash, then the whole path, so "a/b/c" tries "a", "a/b" and
    // "a/b/c"; starting the search at index 1 keeps a leading slash from giving an empty root
    // prefix.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = slash == std::string::npos ? path : path.substr(0, slash);
        // EEXIST is let through because a prefix that is a file makes the next mkdir beneath it
        // fail, and the check after the loop catches the rest.
        if (!part.empty() && !isExistingFolder(part) && ::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            return error.set(kExitOutput, "cannot create the folder '" + part + "': " + std::strerror(errno));
        if (slash == std::string::npos) break;
    }
    // Catches a whole path that already exists as a file, which mkdir reports only as EEXIST.
    if (!isExistingFolder(path)) return error.set(kExitOutput, "'" + path + "' is not a folder");
    return true;
}

} // namespace

bool runDemo(const std::optional<std::string>& folder, const std::optional<std::string>& preset,
             uint32_t blockSize, const std::optional<std::string>& componentsFolder, ToolError& error) {
    std::string directory = folder ? *folder : std::string(kDemoFolder);
    // A lone "/" is kept.
    while (directory.size() > 1 && directory.back() == '/')
        directory.pop_back();
    if (!makeFolders(directory, error)) return false;
    const std::string inputPath = directory + "/demo-input.wav";
    const std::string outputPath = directory + "/demo-output.wav";

    const DemoProgramme programme = synthesiseDemoProgramme();
    {
        SoundFileWriter writer;
        if (!writer.open(inputPath, 2, static_cast<int>(programme.sampleRate), "", error)) return false;
        std::vector<float> interleaved(programme.left.size() * 2);
        for (size_t n = 0; n < programme.left.size(); ++n) {
            interleaved[2 * n] = programme.left[n];
            interleaved[2 * n + 1] = programme.right[n];
        }
        if (!writer.write(interleaved.data(), static_cast<int64_t>(programme.left.size()), error) ||
            !writer.commit(error))
            return false;
    }

    // Fields not set here keep the defaults of RenderRequest.
    RenderRequest request;
    request.input = inputPath;
    request.output = outputPath;
    request.componentsFolder = componentsFolder;
    request.settings.preset = preset ? *preset : std::string(kDemoPreset);
    request.blockSize = blockSize;
    if (!runRender(request, error)) return false;
    std::printf("demo: listen to '%s' (drums, bass and pad) against '%s'\n", inputPath.c_str(),
                outputPath.c_str());
    return true;
}

} // namespace velmoranmc
