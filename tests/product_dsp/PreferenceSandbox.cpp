#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The effect reads the user's VU reference preference for its default; these tests point the
// preference folders at an empty private folder so that no user setting changes a result.
class PreferenceSandbox : public ::testing::Environment {
public:
    void SetUp() override {
        char folder[] = "/tmp/vmc-kernel-tests-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
        setenv("HOME", folder_.c_str(), 1);
        setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
        setenv("XDG_DATA_HOME", folder_.c_str(), 1);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

private:
    std::string folder_;
};

[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment(new PreferenceSandbox);

} // namespace
