#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Points the per-user preferences at a private folder for the whole run, so that a user's own
// VU reference setting never changes a default under test.
class PreferenceSandbox : public ::testing::Environment {
public:
    void SetUp() override {
        char pattern[] = "/tmp/vmc-params-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
        setenv("HOME", folder_.c_str(), 1);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

private:
    std::string folder_;
};

const auto* const sandbox = ::testing::AddGlobalTestEnvironment(new PreferenceSandbox);

} // namespace
