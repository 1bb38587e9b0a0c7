#pragma once

// The interposer's entry points for a host that finds it preloaded (dlsym with RTLD_DEFAULT): the
// names a host looks up, and their types.
extern "C" {
void vmcRenderCountersStart();
void vmcRenderCountersStop(long* allocations, long* waits);
}

using VmcRenderCountersStart = void (*)();
using VmcRenderCountersStop = void (*)(long*, long*);
