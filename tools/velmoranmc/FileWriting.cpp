/*
 * Writes a whole buffer to a temporary file beside the resolved output target, then moves that
 * file into place. It calls resolveOutputTarget, createTemporaryBeside and moveIntoPlace in that
 * order. On any failure it returns false with the error already set, and once the temporary exists
 * it is discarded.
 */
#include "tools/velmoranmc/FileWriting.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/velmoranmc/OutputFiles.h"

namespace velmoranmc {

bool writeFileAtomically(const std::string& path, const uint8_t* bytes, size_t length, const char* role,
                         ToolError& error) {
    OutputTarget target;
    if (!resolveOutputTarget(path, role, target, error)) return false;
    std::string temporary;
    const int fd = createTemporaryBeside(target, role, temporary, error);
    if (fd < 0) return false;
    // Shared exit for write failures: closes the descriptor and removes the temporary before
    // reporting, so no partial file is left beside the target.
    const auto failed = [&](int code) {
        ::close(fd);
        discardTemporary(temporary);
        return error.set(kExitOutput,
                         std::string("cannot write ") + role + " '" + path + "': " + std::strerror(code));
    };
    size_t done = 0;
    while (done < length) {
        const ssize_t wrote = ::write(fd, bytes + done, length - done);
        if (wrote < 0 && errno == EINTR) continue;
        // A write that returns 0 would loop forever, so it is reported as EIO; a short positive
        // write only advances done.
        if (wrote <= 0) return failed(wrote < 0 ? errno : EIO);
        done += static_cast<size_t>(wrote);
    }
    // The result of close is checked because a deferred write error may show only here; fd is
    // closed either way, so the lambda, which closes again, is not used.
    if (::close(fd) != 0) {
        const int code = errno;
        discardTemporary(temporary);
        return error.set(kExitOutput,
                         std::string("cannot write ") + role + " '" + path + "': " + std::strerror(code));
    }
    // Passes -1 because fd is already closed; the rename comes only after every byte was written
    // and the close succeeded.
    return moveIntoPlace(-1, temporary, target, role, error);
}

} // namespace velmoranmc
