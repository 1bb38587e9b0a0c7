#pragma once

#include <cstdio>
#include <cstdlib>

// TQ_CHECK_OR_RETURN(condition[, value]): a check of our own invariants, such as an index our own
// code computed or a state that cannot happen. Not for outside input (host values, files, state
// chunks): that gets a clear refusal where it enters. With VMC_CHECK_INVARIANTS (the test, sanitizer
// and fuzz builds) a broken check aborts with its place and condition, so that a caller's mistake
// fails the tests instead of hiding; a release build returns from the function (with the value
// given), as a guard would.
#if defined(VMC_CHECK_INVARIANTS) && VMC_CHECK_INVARIANTS

[[noreturn]] inline void TQInvariantBroken(const char* file, int line, const char* condition) {
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, condition);
    std::abort();
}

#define TQ_CHECK_OR_RETURN(condition, ...)                                                                   \
    do {                                                                                                     \
        if (!(condition)) TQInvariantBroken(__FILE__, __LINE__, #condition);                                 \
    } while (false)

#else

#define TQ_CHECK_OR_RETURN(condition, ...)                                                                   \
    do {                                                                                                     \
        if (!(condition)) return __VA_ARGS__;                                                                \
    } while (false)

#endif
