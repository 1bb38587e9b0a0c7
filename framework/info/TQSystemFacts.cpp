/*
 * Gathers the platform layer's translation and processor answers into one TQSystemFacts value,
 * storing a null vendor as an empty text.
 */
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
