#include "ToolFixture.h"

// The validator run as a user runs it: on this build's component, and on one whose render puts a
// NaN into every block and allocates.
class Validate : public ToolTest {
protected:
    static bool contains(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }
};

TEST_F(Validate, ABrokenRenderFailsNamingTheChecksAndHowToRerunThem) {
    const std::string broken = VMC_BROKEN_COMPONENTS_DIR;
    const ToolResult result = run({"validate", "--quick", "--seed", "7", "--components", broken});
    EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
    const std::vector<std::string> lines = linesOf(result.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(contains(lines.front(), "seed 7")) << lines.front();
    // The checks that render through the main path see the NaN, and say so.
    for (const char* title :
         {"sample rates and block sizes", "random automation", "channel configurations"}) {
        bool failedLine = false;
        for (const std::string& line : lines)
            failedLine = failedLine || (line.rfind("  FAIL", 0) == 0 && contains(line, title) &&
                                        (contains(line, "NaN") || contains(line, "non-finite")));
        EXPECT_TRUE(failedLine) << title << "\n" << result.out;
    }
    // The interposer the tool loads sees the broken render's allocations.
    EXPECT_TRUE(contains(result.out, "  FAIL render thread")) << result.out;
    EXPECT_TRUE(contains(result.out, "allocations and 0 waits on the render thread")) << result.out;
    // A check that never looks at audio passes.
    EXPECT_TRUE(contains(result.out, "  ok   parameters")) << result.out;
    EXPECT_TRUE(
        contains(result.out,
                 "rerun: velmoranmc validate --check rates --seed 7 --quick --components '" + broken + "'"))
        << result.out;
    EXPECT_TRUE(contains(lines.back(), "passed, ") && !contains(lines.back(), ", 0 failed")) << lines.back();
    expectFailure(result, 1, "validation failed");

    // The rerun line runs that check alone, and it fails again.
    const ToolResult again =
        run({"validate", "--check", "rates", "--seed", "7", "--quick", "--components", broken});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_EQ(linesOf(again.out).back(), "0 passed, 1 failed") << again.out;
}

TEST_F(Validate, TheBuiltComponentPassesChecksRunAlone) {
    // The render-thread check only counts under the interposer, which the tool loads itself.
    for (const char* check : {"parameters", "realtime", "state"}) {
        const ToolResult result = run({"validate", "--quick", "--check", check});
        EXPECT_EQ(result.exitCode, 0) << check << "\n" << result.out << result.err;
        EXPECT_EQ(linesOf(result.out).back(), "1 passed, 0 failed") << result.out;
    }
}

TEST_F(Validate, CommandLineMistakesAreUsageErrors) {
    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"validate", "--check", "everything"},
         "unknown check 'everything'; the checks are open, parameters"},
        {{"validate", "--quick=yes"}, "--quick takes no value"},
        {{"validate", "--seed", "-1"}, "--seed takes a whole number"},
        {{"validate", "--seed", "99999999999999999999"}, "--seed takes a whole number"},
        {{"validate", "--seed", "1", "--seed", "2"}, "--seed is given twice"},
        {{"validate", "extra"}, "too many arguments"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        expectFailure(run(c.arguments), 2, c.message);
    }
}
