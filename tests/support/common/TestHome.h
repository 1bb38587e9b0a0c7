#pragma once

#include <string>

// Tests never touch the user's own files. The first call points HOME at a private temporary folder,
// XDG_DATA_HOME (the user's library: preset files, components) at its "data" and XDG_CONFIG_HOME
// (preferences) at its "config", and answers the folder; it is removed when the process ends.
// Linking vmc_test_home makes that happen before main, ahead of the first system call.
const std::string& testHome();
