/*
 * Registers a gtest global environment that initialises the editor toolkit once, before the first
 * test, with the given resource folder or the test home.
 */
#include "editor/EditorTestEnvironment.h"

#include <gtest/gtest.h>

#include "common/TestHome.h"
#include "editor/framework/TQEditorRuntime.h"

namespace {
class EditorTestEnvironment : public ::testing::Environment {
public:
    explicit EditorTestEnvironment(std::string resources) : resources_(std::move(resources)) {}
    void SetUp() override {
        // An empty folder falls back to the test home with a trailing slash.
        TQEditorHelpers::initEditorToolkit(resources_.empty() ? testHome() + "/" : resources_);
    }

private:
    std::string resources_;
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
