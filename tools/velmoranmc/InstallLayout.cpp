/*
 * Finds the install prefix from the running executable's path and joins a relative path onto it.
 */
#include "tools/velmoranmc/InstallLayout.h"

#include <unistd.h>

#include <climits>

namespace velmoranmc {

std::string besideInstalledTool(const std::string& relative) {
    char executable[PATH_MAX] = {};
    // One byte is kept back because readlink adds no terminator; the string is built from the
    // returned length. Two cuts turn /usr/bin/velmoranmc into /usr.
    const ssize_t length = ::readlink("/proc/self/exe", executable, sizeof executable - 1);
    if (length <= 0) return {};
    std::string prefix(executable, static_cast<size_t>(length));
    for (int up = 0; up < 2; ++up) {
        const size_t slash = prefix.rfind('/');
        if (slash == std::string::npos) return {};
        prefix.resize(slash);
    }
    return prefix + "/" + relative;
}

} // namespace velmoranmc
