#pragma once

#include <atomic>
#include <cstdint>
#include <string>

// Process-wide knowledge of where the plug-in bundle lies and how many effects are alive.
class TQEffectRegister {
public:
    virtual ~TQEffectRegister() = default;
    virtual int32_t addRef() = 0;
    // When the last reference goes, the process-wide editor bitmap cache is emptied.
    virtual int32_t release() = 0;
    virtual std::string getBundlePath() = 0;
    virtual std::string getBundleName() = 0;
};

class TQEffectRegisterImpl : public TQEffectRegister {
public:
    TQEffectRegisterImpl(std::string bundlePath, std::string bundleName);
    int32_t addRef() override;
    int32_t release() override;
    std::string getBundlePath() override;
    std::string getBundleName() override;
    int32_t getReferenceCount() const { return count_.load(); }

    // Bundle root: everything before the last "/Contents/MacOS/" of the binary's path ("" without one).
    static std::string bundlePathFromBinaryPath(const std::string& binaryPath);
    // Last component of the bundle path, cut at its first ".".
    static std::string bundleNameFromBundlePath(const std::string& bundlePath);

private:
    std::atomic<int32_t> count_{0};
    std::string bundlePath_;
    std::string bundleName_;
};

// The register of this binary, created on first use from the path of the loaded binary.
TQEffectRegister* getProcessEffectRegister();

// Called when the last effect goes away; the editor's bitmap cache installs its emptying here.
using TQLastReleaseHook = void (*)();
void setEffectRegisterLastReleaseHook(TQLastReleaseHook hook);
