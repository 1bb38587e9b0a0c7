#include "framework/info/TQInfoReport.h"
#include "framework/platform/TQPlatform.h"

TQSystemFacts TQCurrentSystemFacts() {
    TQSystemFacts facts;
    facts.translated = isTranslated();
    facts.cpuType = cpuType();
    facts.cpu64BitCapable = cpu64BitCapable();
    facts.cpuFeatures = cpuFeatures();
    const char* vendor = cpuVendor();
    facts.cpuVendor = vendor != nullptr ? vendor : "";
    return facts;
}

const char* TQPlatformName() {
#if defined(__APPLE__)
    return "Mac";
#elif defined(__linux__)
    return "Linux";
#else
    return "Unknown";
#endif
}

const char* TQEditorTypeName() {
#if defined(__APPLE__)
    return "Cocoa";
#else
    return "X11";
#endif
}
