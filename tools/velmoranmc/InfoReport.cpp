/*
 * Asks the open unit for its information report through a private adapter property and copies the
 * returned CFString into a std::string. When there is no report, it builds a line from the status
 * instead.
 */
#include "tools/velmoranmc/InfoReport.h"

#include "adapters/audiounit/AUAdapterPrivateProperties.h"
#include "tools/velmoranmc/CFText.h"

namespace velmoranmc {

std::string pluginInfoReport(UnitHost& host) {
    CFStringRef report = nullptr;
    UInt32 size = sizeof report;
    // Without an open unit the property call is skipped, and the uninitialized status goes into
    // the message.
    const OSStatus status = host.unit() == nullptr
                                ? kAudioUnitErr_Uninitialized
                                : AudioUnitGetProperty(host.unit(), kAUAdapterInfoReportProperty,
                                                       kAudioUnitScope_Global, 0, &report, &size);
    if (status != noErr || report == nullptr)
        return "(the unit gives no plug-in information report: " + UnitHost::statusText(status) + ")";
    std::string text = toStdString(report);
    CFRelease(report);
    return text;
}

} // namespace velmoranmc
