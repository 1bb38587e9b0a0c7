#include <cstdlib>
#include <new>

#include "RenderHost.h"

// Every allocation of this process goes through the functions below, the component binary's
// included (it binds to the ones this executable exports), so the render path can be shown to
// allocate nothing. Only the rendering thread is counted, and only while it renders.

#if defined(__SANITIZE_ADDRESS__)
#define VMC_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VMC_SANITIZED 1
#endif
#endif

namespace {

thread_local bool counting = false;
thread_local long allocations = 0;

void note() {
    if (counting) ++allocations;
}

void* allocate(std::size_t size, std::size_t alignment = 0) {
    note();
    if (size == 0) size = 1;
    void* p = alignment > alignof(std::max_align_t)
                  ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                  : std::malloc(size);
    if (!p) throw std::bad_alloc();
    return p;
}

// Renders with the count running; answers the allocations seen.
long countedRender(RenderHost& host, UInt32 frames, OSStatus& status) {
    allocations = 0;
    counting = true;
    status = host.render(frames);
    counting = false;
    return allocations;
}

} // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    note();
    return std::malloc(size > 0 ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    note();
    return std::malloc(size > 0 ? size : 1);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocate(size, static_cast<std::size_t>(alignment));
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

#if !defined(VMC_SANITIZED) && defined(__GLIBC__)
// The C allocator too (C code and the C library's own users), forwarded to glibc's.
extern "C" {
void* __libc_malloc(size_t) noexcept;
void* __libc_calloc(size_t, size_t) noexcept;
void* __libc_realloc(void*, size_t) noexcept;
void* __libc_memalign(size_t, size_t) noexcept;
void __libc_free(void*) noexcept;

void* malloc(size_t size) noexcept {
    note();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) noexcept {
    note();
    return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size) noexcept {
    note();
    return __libc_realloc(p, size);
}
void free(void* p) noexcept {
    __libc_free(p);
}
void* aligned_alloc(size_t alignment, size_t size) noexcept {
    note();
    return __libc_memalign(alignment, size);
}
void* memalign(size_t alignment, size_t size) noexcept {
    note();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) noexcept {
    note();
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr) return 12; // ENOMEM
    *out = p;
    return 0;
}
}
#endif

TEST(RenderAllocation, TheCountSeesAllocationsOfTheComponent) {
    // The count is worth something only if it sees what the component binary allocates.
    RenderHost host;
    allocations = 0;
    counting = true;
    CFPropertyListRef state = nullptr;
    UInt32 size = sizeof state;
    const OSStatus status = AudioUnitGetProperty(host.unit(), kAudioUnitProperty_ClassInfo,
                                                 kAudioUnitScope_Global, 0, &state, &size);
    counting = false;
    ASSERT_EQ(status, noErr);
    EXPECT_GT(allocations, 0);
    CFRelease(state);
}

TEST(RenderAllocation, RenderingAllocatesNothing) {
    struct Case {
        const char* name;
        UInt32 mainChannels;
        UInt32 outputChannels;
        UInt32 keyChannels;
    };
    for (const Case& c :
         {Case{"stereo with mono key", 2, 2, 1}, Case{"stereo", 2, 2, 0}, Case{"mono to stereo", 1, 2, 0}}) {
        SCOPED_TRACE(c.name);
        Layout layout;
        layout.mainChannels = c.mainChannels;
        layout.outputChannels = c.outputChannels;
        layout.keyChannels = c.keyChannels;
        RenderHost host(layout);
        HostTimeline timeline;
        host.setHostCallbacks(hostCallbacks(timeline));
        host.main.channels = {testSignal(1 << 15, 0, 0.9f), testSignal(1 << 15, 1, 0.9f)};
        host.key.channels = {testSignal(1 << 15, 2, 0.9f)};

        long seen = 0;
        OSStatus status = noErr;
        // The first render (with its reset), then transport, tempo and metre changes, silence
        // (with its reset), and 0 frames.
        for (int block = 0; block < 24; ++block) {
            timeline.tempo = 100.0 + block;
            timeline.beat = block * 0.5;
            timeline.playing = block % 7 != 3;
            timeline.numerator = block < 12 ? 4.0f : 6.0f;
            timeline.denominator = block < 12 ? 4 : 8;
            host.main.silent = host.key.silent = block >= 16 && block < 20;
            const UInt32 frames = block == 21 ? 0 : (block % 3 == 0 ? 512 : 200);
            seen += countedRender(host, frames, status);
            ASSERT_EQ(status, noErr) << "block " << block;
        }
        EXPECT_EQ(seen, 0);
    }
}
