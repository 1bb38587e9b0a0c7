#include "common/TestHome.h"

#include <stdlib.h>

#include <filesystem>

#include "common/TemporaryFolder.h"

// Creates the private home folder once and, in a one-time step, points HOME and the XDG variables
// at it; later calls only answer its path.
const std::string& testHome() {
    static const TemporaryFolder home("vmc-home");
    static const bool pointed = [] {
        std::error_code ignored;
        // Only the data folder is created here; config is named in the variable but not made.
        std::filesystem::create_directories(home / "data", ignored);
        ::setenv("HOME", home.path().c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        return true;
    }();
    (void)pointed;
    return home.path();
}
