/*
 * Draws the panel of a PanelSession to a PNG file at two pixels per point. It first refuses an
 * output path that names the input or state file, then opens the session. If the session has a
 * player, it plays either the whole file or up to the frame given by --at. It then creates a view,
 * copies its picture, checks the PNG header and writes the bytes atomically. Finally it prints the
 * picture's size and, when there is a player, how far playback went.
 */
#include "tools/velmoranmc/ScreenshotCommand.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "tools/velmoranmc/FileIdentity.h"
#include "tools/velmoranmc/FileWriting.h"

namespace velmoranmc {
namespace {

constexpr double kPixelsPerPoint = 2.0;

uint32_t bigEndian32(const uint8_t* bytes) {
    // The most significant byte comes first, so bytes 00 00 06 40 read as 1600.
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
}

// Width and height from a PNG's header chunk; false when the bytes are not a PNG.
bool pngSize(const uint8_t* bytes, size_t length, uint32_t& width, uint32_t& height) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // A PNG needs 24 bytes: the signature, then the first chunk's type at offset 12 and its 32-bit
    // big-endian width and height at 16 and 20.
    if (length < 24 || std::memcmp(bytes, kSignature, 8) != 0 || std::memcmp(bytes + 12, "IHDR", 4) != 0)
        return false;
    width = bigEndian32(bytes + 16);
    height = bigEndian32(bytes + 20);
    // A width or height of zero counts as not a PNG.
    return width > 0 && height > 0;
}

std::string secondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

// Every digit that tells two moments apart: "1.0001 s is past the end (1 s)", not "1.00 ... (1.00 s)".
std::string exactSecondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g s", seconds);
    return text;
}

} // namespace

bool runScreenshot(const ScreenshotRequest& request, ToolError& error) {
    const PanelRequest& panel = request.panel;
    for (const auto& [path, role] : {std::pair{panel.inputFile, "the input file"},
                                     std::pair{panel.settings.stateFile, "the state file"}})
        if (path && refersToSameFile(request.output, *path))
            return error.set(kExitUsage, "refusing to write OUT.png '" + request.output + "' over " + role +
                                             "; name another file");

    PanelSession session;
    if (!session.open(panel, error)) return false;
    if (FilePlayer* player = session.player()) {
        const int64_t total = player->frames();
        // A negative total means the length is unknown. Playback then asks for as many frames as
        // an int64_t can hold.
        int64_t wanted = total >= 0 ? total : INT64_MAX;
        if (request.atSeconds) {
            // Seconds become a whole frame by flooring, so 1.5 s at 48000 Hz is frame 72000. A
            // time exactly at the end is allowed, and the end is checked only when the total is
            // known.
            const double at = std::floor(*request.atSeconds * player->sampleRate());
            if (total >= 0 && at > static_cast<double>(total))
                return error.set(kExitUsage,
                                 "--at " + exactSecondsText(*request.atSeconds) + " is past the end of '" +
                                     player->path() + "' (" +
                                     exactSecondsText(static_cast<double>(total) / player->sampleRate()) +
                                     ")");
            wanted = static_cast<int64_t>(at);
        }
        // A negative result from play ends the command with false.
        if (player->play(wanted, false, error) < 0) return false;
    }

    NSView* view = session.createView(0, error);
    if (view == nullptr) return false;
    CFDataRef png = view->copyPNGRepresentation(kPixelsPerPoint);
    // The view is released at once because only the picture data is needed from here on.
    view->release();
    if (png == nullptr) return error.set(kExitFailure, "the panel could not be drawn");
    const uint8_t* bytes = CFDataGetBytePtr(png);
    const auto length = static_cast<size_t>(CFDataGetLength(png));
    uint32_t width = 0, height = 0;
    bool written = false;
    // Both branches fall through to CFRelease, so the data is released whether or not it was
    // written.
    if (!pngSize(bytes, length, width, height))
        error.set(kExitFailure, "the panel's picture is not a PNG image");
    else
        written = writeFileAtomically(request.output, bytes, length, "OUT.png", error);
    CFRelease(png);
    if (!written) return false;

    std::printf("velmoranmc: drew the panel to '%s' (%u x %u pixels, %g per point)\n", request.output.c_str(),
                width, height, kPixelsPerPoint);
    if (const FilePlayer* player = session.player())
        std::printf("  after %s of '%s'\n",
                    secondsText(static_cast<double>(player->framesPlayed()) / player->sampleRate()).c_str(),
                    player->path().c_str());
    std::fflush(stdout);
    return true;
}

} // namespace velmoranmc
