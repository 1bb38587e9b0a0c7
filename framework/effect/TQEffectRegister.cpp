/*
 * Keeps one process-wide register with an atomic reference count and the bundle path and name,
 * both taken from where the loaded binary lies. A namespace-scope initialiser builds it at load
 * through getProcessEffectRegister. When release takes the count to zero, the hook stored by
 * setEffectRegisterLastReleaseHook runs.
 */
#include "framework/effect/TQEffectRegister.h"

#include <dlfcn.h>

#include <atomic>

namespace {

constexpr size_t kMaxPathLength = 2048;

std::atomic<TQLastReleaseHook> lastReleaseHook{nullptr};

// Asks the dynamic loader which file contains getProcessEffectRegister, so the path is that of
// this binary, not the host executable; empty when dladdr fails or gives no file name.
std::string loadedBinaryPath() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&getProcessEffectRegister), &info) == 0 || info.dli_fname == nullptr)
        return {};
    return info.dli_fname;
}

} // namespace

TQEffectRegisterImpl::TQEffectRegisterImpl(std::string bundlePath, std::string bundleName)
    : bundlePath_(std::move(bundlePath)), bundleName_(std::move(bundleName)) {}

int32_t TQEffectRegisterImpl::addRef() {
    return count_.fetch_add(1) + 1;
}

int32_t TQEffectRegisterImpl::release() {
    const int32_t previous = count_.fetch_sub(1);
    // fetch_sub returns the old value, so only the decrement that reaches zero runs the hook; a
    // later addRef and release that reach zero again run it again.
    if (previous == 1) {
        if (TQLastReleaseHook hook = lastReleaseHook.load()) hook();
    }
    return previous - 1;
}

std::string TQEffectRegisterImpl::getBundlePath() {
    return bundlePath_;
}

std::string TQEffectRegisterImpl::getBundleName() {
    return bundleName_;
}

std::string TQEffectRegisterImpl::bundlePathFromBinaryPath(const std::string& binaryPath) {
    const size_t marker = binaryPath.rfind("/Contents/MacOS/");
    if (marker == std::string::npos) return {};
    // Keeps at most kMaxPathLength characters; for example "/A/X.bundle/Contents/MacOS/X" gives
    // "/A/X.bundle".
    return binaryPath.substr(0, marker < kMaxPathLength ? marker : kMaxPathLength);
}

std::string TQEffectRegisterImpl::bundleNameFromBundlePath(const std::string& bundlePath) {
    const size_t slash = bundlePath.rfind('/');
    std::string name = slash == std::string::npos ? bundlePath : bundlePath.substr(slash + 1);
    // Cut at the first dot, so "My.Effect.bundle" becomes "My".
    const size_t dot = name.find('.');
    if (dot != std::string::npos) name.resize(dot);
    if (name.size() > kMaxPathLength) name.resize(kMaxPathLength);
    return name;
}

TQEffectRegister* getProcessEffectRegister() {
    // Created on first use and kept until the process exits, like a static initialiser of the binary.
    static TQEffectRegisterImpl* instance = [] {
        const std::string bundlePath = TQEffectRegisterImpl::bundlePathFromBinaryPath(loadedBinaryPath());
        static TQEffectRegisterImpl registerObject(
            bundlePath, TQEffectRegisterImpl::bundleNameFromBundlePath(bundlePath));
        return &registerObject;
    }();
    return instance;
}

void setEffectRegisterLastReleaseHook(TQLastReleaseHook hook) {
    lastReleaseHook.store(hook);
}

namespace {
// The register exists from the moment the binary is loaded, before any effect.
[[maybe_unused]] TQEffectRegister* const loadTimeRegister = getProcessEffectRegister();
} // namespace
