#include "tools/velmoranmc/FileWriting.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace velmoranmc {

bool writeFileAtomically(const std::string& path, const uint8_t* bytes, size_t length, const char* role,
                         ToolError& error) {
    const auto failed = [&](int code) {
        return error.set(kExitOutput,
                         std::string("cannot write ") + role + " '" + path + "': " + std::strerror(code));
    };
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string pattern = folder + "." + name + ".velmoranmc-XXXXXX";
    std::vector<char> temporary(pattern.begin(), pattern.end());
    temporary.push_back(0);
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return failed(errno);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    size_t done = 0;
    while (done < length) {
        const ssize_t wrote = ::write(fd, bytes + done, length - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            const int code = wrote < 0 ? errno : EIO;
            ::close(fd);
            ::unlink(temporary.data());
            return failed(code);
        }
        done += static_cast<size_t>(wrote);
    }
    if (::close(fd) != 0 || ::rename(temporary.data(), path.c_str()) != 0) {
        const int code = errno;
        ::unlink(temporary.data());
        return failed(code);
    }
    return true;
}

} // namespace velmoranmc
