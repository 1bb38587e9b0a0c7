#pragma once

#include <cstdint>
#include <string>

#include "framework/xml/TQPageTableSource.h"

class TQEffectInterface;

// An effect seen by the page-table generator: its parameters and, unless its feature flags say it
// has no bypass of its own, the master bypass as one more control.
class TQEffectPageTableSource : public TQPageTableSource {
public:
    static constexpr const char* kMasterBypassNames = "Master Bypass\nMstr Byp\nMByp";

    explicit TQEffectPageTableSource(TQEffectInterface& effect) : effect_(effect) {}
    int32_t getNumParameters() override;
    bool hasMasterBypass() override;
    void getControlName(int32_t control, char* buffer, int32_t maxLength) override;
    int32_t getParameterSteps(int32_t index) override;
    int32_t getPageTable(int32_t kind, int32_t pageSize, int32_t* out) override;
    TQVersion getVersion() override;

private:
    TQEffectInterface& effect_;
};

// The effect's page-table text with the cache file in its bundle's resources (none when the bundle
// path is unknown). Answers as TQPageTableFromCache.
int32_t TQEffectPageTableXML(TQEffectInterface& effect, const TQPageTableIdentity& identity, char* buffer,
                             int32_t size);
