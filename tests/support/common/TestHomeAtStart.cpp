// Linked as an object, so that it runs in every test binary that names vmc_test_home: the home is in
// place before main, whatever the first test touches.
#include "common/TestHome.h"

namespace {
[[maybe_unused]] const std::string& home = testHome();
} // namespace
