#include "tools/velmoranmc/InfoReport.h"

#ifndef VMC_TOOL_VERSION
#define VMC_TOOL_VERSION 0
#endif

#if VMC_HAVE_INFO_REPORT

#include <memory>

#include "framework/effect/TQDefaultHostInterface.h"
#include "framework/effect/TQEffectInterface.h"
#include "framework/effect/TQText.h"
#include "framework/info/TQInfoReport.h"
#include "product/effect/VelmoranMCImpl.h"

namespace velmoranmc {
namespace {

// The report asks the host for its name, version and plug-in format.
class ToolHostInterface : public TQDefaultHostInterface {
public:
    explicit ToolHostInterface(TQEffectInterface* effect) : TQDefaultHostInterface(effect, nullptr) {}

    int32_t GetPlugInFormat() override { return 1; } // Audio Unit
    bool GetHostName(char* buffer, int32_t length) override {
        if (buffer == nullptr || length < 0) return false;
        TQAbbreviate(buffer, "velmoranmc", 0, length);
        return true;
    }
    void GetHostVersion(int32_t* major, int32_t* minor, int32_t* fix) override {
        if (major) *major = (VMC_TOOL_VERSION >> 16) & 0xFF;
        if (minor) *minor = (VMC_TOOL_VERSION >> 8) & 0xFF;
        if (fix) *fix = VMC_TOOL_VERSION & 0xFF;
    }
};

} // namespace

std::string pluginInfoReport() {
    std::unique_ptr<TQEffectInterface> effect(createVelmoranMCEffect());
    if (!effect) return "(the plug-in information report is not available)";
    ToolHostInterface host(effect.get());
    effect->attachHost(&host);
    effect->setSampleRateAndBlockSize(512, 44100.0f);
    effect->setChannelConfig(2, 2);
    char report[kTQInfoReportMaxLength + 1] = {};
    TQPluginInfoReport(*effect, &host, TQCurrentSystemFacts(), report, kTQInfoReportMaxLength);
    effect->detachHost();
    return report;
}

} // namespace velmoranmc

#else

namespace velmoranmc {

std::string pluginInfoReport() {
    return "(the plug-in information report is not part of this build)";
}

} // namespace velmoranmc

#endif
