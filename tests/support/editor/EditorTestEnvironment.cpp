#include "editor/EditorTestEnvironment.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

#include "editor/framework/TQEditorRuntime.h"

namespace {
class EditorTestEnvironment : public ::testing::Environment {
public:
    explicit EditorTestEnvironment(std::string resources) : resources_(std::move(resources)) {}
    void SetUp() override {
        char pattern[] = "/tmp/vmc-editor-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        folder_ = made;
        setenv("XDG_CONFIG_HOME", (folder_ + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (folder_ + "/data").c_str(), 1);
        TQEditorHelpers::initEditorToolkit(resources_.empty() ? folder_ + "/" : resources_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

private:
    std::string resources_;
    std::string folder_;
};
} // namespace

void addEditorTestEnvironment(const std::string& resourceFolder) {
    ::testing::AddGlobalTestEnvironment(new EditorTestEnvironment(resourceFolder));
}

int runEditorTests(int argc, char** argv, const std::string& resourceFolder) {
    ::testing::InitGoogleTest(&argc, argv);
    addEditorTestEnvironment(resourceFolder);
    return RUN_ALL_TESTS();
}
