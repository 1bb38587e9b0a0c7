#pragma once

// Counts what a thread must never do while it renders: allocate, and call what can wait (mutex
// locks, condition waits, sleeps). The functions are replaced in this executable, which exports
// them, so the component binary it opens is counted too. Only the thread between start and stop
// counts.
namespace RenderThreadCounters {

struct Counts {
    long allocations = 0;
    long waits = 0;
};

void start();
Counts stop();
// False in sanitizer builds: their runtime owns the C allocator and the thread functions, and
// only the C++ allocation forms are counted there.
bool countsWaits();

} // namespace RenderThreadCounters
