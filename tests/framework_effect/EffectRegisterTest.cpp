/*
 * Tests the effect register and the module dispatcher. The register derives a bundle path and name
 * from a binary path, and live effects share it, with a hook fired when the last one releases it.
 * The dispatcher routes parameter queries, state and notifications to modules by the parameter
 * range each owns.
 */
#include <gtest/gtest.h>

#include "TestEffect.h"
#include "framework/effect/TQEffectRegister.h"
#include "framework/effect/TQModule.h"

TEST(EffectRegister, BundlePathAndNameFromTheBinaryPath) {
    const struct {
        const char* binary;
        const char* path;
        const char* name;
    } cases[] = {
        {"/A/B/Example.component/Contents/MacOS/Example", "/A/B/Example.component", "Example"},
        {"/A/My.Plug.component/Contents/MacOS/My", "/A/My.Plug.component", "My"},
        {"/x/Contents/MacOS/y/Z.component/Contents/MacOS/Z", "/x/Contents/MacOS/y/Z.component", "Z"},
        {"/usr/lib/libsomething.so", "", ""},
        {"NoSlash.component/Contents/MacOS/x", "NoSlash.component", "NoSlash"},
    };
    // The bundle is the nearest .component above the binary, and its name is the last path part up
    // to the first dot, so My.Plug.component gives My. A path outside any bundle gives an empty
    // path and name.
    for (const auto& c : cases) {
        const std::string path = TQEffectRegisterImpl::bundlePathFromBinaryPath(c.binary);
        EXPECT_EQ(path, c.path) << c.binary;
        EXPECT_EQ(TQEffectRegisterImpl::bundleNameFromBundlePath(path), c.name) << c.binary;
    }
}

namespace {
int emptied = 0;
void countEmptying() {
    ++emptied;
}
} // namespace

TEST(EffectRegister, EffectsShareItAndTheLastOneEmptiesTheCache) {
    // The hook counts how often the register empties; resetting the counter after installing it
    // ignores anything earlier.
    setEffectRegisterLastReleaseHook(&countEmptying);
    emptied = 0;
    {
        auto first = std::make_unique<TestEffect>();
        auto second = std::make_unique<TestEffect>();
        EXPECT_EQ(first->getEffectRegister(), second->getEffectRegister());
        // Releasing one of two effects keeps the shared register alive.
        first.reset();
        EXPECT_EQ(emptied, 0);
    }
    // Leaving the scope frees the second effect, which fires the hook exactly once.
    EXPECT_EQ(emptied, 1);
    // Uninstalls the hook, so later tests never touch this counter.
    setEffectRegisterLastReleaseHook(nullptr);

    // A test binary is not inside a bundle.
    TestEffect effect;
    // The buffer starts as "x" to show the call really writes the empty path.
    char path[16] = "x";
    effect.getBundlePath(path, 15);
    EXPECT_STREQ(path, "");
}

namespace {

// A module owning the range [first, first + count) that records notifications and its last change.
// saveState and loadState each advance the position by 4, so dispatcher totals can be checked.
class RangeModule : public TQModule {
public:
    RangeModule(int32_t first, int32_t count) : first_(first), count_(count) {}
    void prepare() override {}
    void parameterChanged(int32_t index, bool, float value) override { last = {index, value}; }
    int32_t getNumParameters() override { return count_; }
    bool ownsParameter(int32_t index) override { return index >= first_ && index < first_ + count_; }
    int32_t getFirstParameterIndex() override { return first_; }
    int32_t saveState(uint8_t*, int32_t position, int32_t) override { return position + 4; }
    int32_t loadState(const uint8_t*, int32_t position, int32_t) override { return position + 4; }
    void handleNotification(int32_t code, int32_t) override { codes.push_back(code); }
    float getParameterDefault(int32_t) override { return 0.5f; }
    uint32_t getParameterFlags(int32_t) override { return 4; }
    int32_t getParameterSteps(int32_t) override { return 5; }
    float parseParameterText(int32_t, const char*) override { return 0.25f; }
    void getParameterName(int32_t, char* buffer, int32_t) override { buffer[0] = 'M', buffer[1] = 0; }
    bool getParameterDisplayForValue(int32_t, char*, int32_t, float) override { return true; }
    void getParameterUnit(int32_t, char*, int32_t) override {}

    std::pair<int32_t, float> last{-1, 0.0f};
    std::vector<int32_t> codes;

private:
    int32_t first_, count_;
};

} // namespace

TEST(ModuleDispatcher, FallsThroughWithoutModules) {
    TQModuleDispatcher dispatcher;
    // With no modules, every query falls through to a default: no parameters, no ownership, one
    // step, a parse result of -1, and saveState returning the position unchanged.
    EXPECT_EQ(dispatcher.getNumParameters(), 0);
    for (int32_t index : {-1, 0, 5, 100}) {
        EXPECT_FALSE(dispatcher.ownsParameter(index));
        EXPECT_EQ(dispatcher.getParameterSteps(index), 1);
        EXPECT_EQ(dispatcher.parseParameterText(index, "1"), -1.0f);
    }
    EXPECT_EQ(dispatcher.saveState(nullptr, 10, 0), 10);
}

TEST(ModuleDispatcher, FirstOwnerAnswersAndParameterCodesGoOnlyToOwners) {
    TQModuleDispatcher dispatcher;
    auto* low = new RangeModule(0, 2);
    auto* high = new RangeModule(2, 3);
    dispatcher.addModule(low);
    dispatcher.addModule(high);
    // Parameter counts add up, 2 + 3.
    EXPECT_EQ(dispatcher.getNumParameters(), 5);
    EXPECT_TRUE(dispatcher.ownsParameter(4));
    EXPECT_EQ(dispatcher.getParameterSteps(3), 5);
    // Each module adds 4 to the position: 0 + 4 + 4 = 8.
    EXPECT_EQ(dispatcher.saveState(nullptr, 0, 0), 8);
    // Code 2 with index 3 reaches only high, which owns 2..4. Code 13 with index -1 goes to both
    // modules.
    dispatcher.handleNotification(2, 3);
    dispatcher.handleNotification(13, -1);
    EXPECT_EQ(low->codes, (std::vector<int32_t>{13}));
    EXPECT_EQ(high->codes, (std::vector<int32_t>{2, 13}));
}
