/*
 * Checks TQ_CHECK_OR_RETURN both ways: while the condition holds the function runs normally. On a
 * broken condition a checking build aborts with file, line and condition text, and other builds
 * return the given value (or just return in a void function) without running the rest.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "framework/base/TQCheck.h"

namespace {

int32_t doubledEntry(int32_t index) {
    TQ_CHECK_OR_RETURN(index >= 0 && index < 4, -1);
    return 2 * index;
}

int32_t lastTouched = -1;

void touchEntry(int32_t index) {
    TQ_CHECK_OR_RETURN(index >= 0 && index < 4);
    lastTouched = index;
}

} // namespace

TEST(InvariantCheck, LetsTheFunctionRunWhileItHolds) {
    EXPECT_EQ(doubledEntry(3), 6);
    touchEntry(2);
    EXPECT_EQ(lastTouched, 2);
}

#if defined(VMC_CHECK_INVARIANTS) && VMC_CHECK_INVARIANTS
TEST(InvariantCheckDeathTest, AbortsWithThePlaceAndTheConditionInTheCheckingBuilds) {
    EXPECT_DEATH(doubledEntry(4), "CheckTest\\.cpp:[0-9]+: invariant broken: index >= 0 && index < 4");
    EXPECT_DEATH(touchEntry(-1), "invariant broken: index >= 0 && index < 4");
}
#else
TEST(InvariantCheck, ReturnsSafelyInAReleaseBuild) {
    EXPECT_EQ(doubledEntry(4), -1);
    lastTouched = 1;
    touchEntry(-1);
    EXPECT_EQ(lastTouched, 1);
}
#endif
