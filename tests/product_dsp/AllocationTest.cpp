#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "EffectRig.h"
#include "KernelContext.h"
#include "Signals.h"
#include "product/dsp/VelmoranMCProcess.h"
#include "product/effect/VelmoranMCParameters.h"

// Every allocation of this test binary goes through these, so the render path can be shown to
// allocate nothing.
namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* tryAllocate(std::size_t size, std::size_t alignment = 0) noexcept {
    if (counting.load()) allocations.fetch_add(1);
    if (size == 0) size = 1;
    return alignment > alignof(std::max_align_t)
               ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
               : std::malloc(size);
}

void* allocate(std::size_t size, std::size_t alignment = 0) {
    void* p = tryAllocate(size, alignment);
    if (!p) throw std::bad_alloc();
    return p;
}

} // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return tryAllocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return tryAllocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return tryAllocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return tryAllocate(size, static_cast<std::size_t>(alignment));
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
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

using namespace VelmoranMC;
using namespace VelmoranMC::Testing;

TEST(Allocation, TheCallbackAllocatesNothing) {
    struct Setup {
        int channels;
        bool hardwireIn;
        int32_t period;
    };
    for (const Setup& setup :
         {Setup{1, true, 2400}, Setup{2, true, 100}, Setup{2, false, 2400}, Setup{6, true, 64}}) {
        KernelSettings s;
        s.channels = setup.channels;
        s.hardwireIn = setup.hardwireIn;
        s.period = setup.period;
        KernelContext k(s);
        k.setRampTarget(Layout::kRampMix, 0.5f);
        std::vector<std::vector<float>> in(2 * setup.channels, noise(0.8, 512, 3));
        std::vector<std::vector<float>> out(setup.channels, std::vector<float>(512));
        std::vector<float*> inputs, outputs;
        for (auto& c : in)
            inputs.push_back(c.data());
        for (auto& c : out)
            outputs.push_back(c.data());

        const long before = allocations.load();
        counting = true;
        for (int block = 0; block < 20; ++block) {
            VelmoranMC::processCallback(k.context(), inputs.data(), outputs.data(), 512 - 37 * (block % 3));
        }
        counting = false;
        EXPECT_EQ(allocations.load() - before, 0) << setup.channels << " channels";
        // The counter does see allocations.
        counting = true;
        auto* probe = new std::vector<float>(16);
        counting = false;
        delete probe;
        EXPECT_GT(allocations.load() - before, 0);
    }
}

// The same through the real effect and DSP host, block-processed notification included.
TEST(Allocation, RenderingThroughTheDSPHostAllocatesNothing) {
    for (int channels : {1, 2}) {
        EffectRig rig(channels, 48000.0f, 512);
        ASSERT_TRUE(rig.loadFactoryPreset("Drums Smashed"));
        rig.reset();
        rig.setValue(kMix, 0.7f); // a ramp in flight
        std::vector<std::vector<float>> in(2 * channels, noise(0.8, 512, 5));
        std::vector<std::vector<float>> out(channels, std::vector<float>(512));
        std::vector<float*> inputs, outputs;
        for (auto& c : in)
            inputs.push_back(c.data());
        for (auto& c : out)
            outputs.push_back(c.data());

        const long before = allocations.load();
        counting = true;
        for (int block = 0; block < 50; ++block)
            rig.processBlock(inputs.data(), outputs.data(), 512 - 61 * (block % 4));
        counting = false;
        EXPECT_EQ(allocations.load() - before, 0) << channels << " channels";
    }
}
