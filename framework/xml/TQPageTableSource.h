#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/platform/TQPlatform.h"

// What the page-table generator needs to know about a plug-in. Controls are the N parameters and,
// when the plug-in has one, the master bypass as control N.
class TQPageTableSource {
public:
    virtual ~TQPageTableSource() = default;
    virtual int32_t getNumParameters() = 0;
    virtual bool hasMasterBypass() = 0;
    // The control's name by the abbreviation rule: at most maxLength characters plus the terminator.
    virtual void getControlName(int32_t control, char* buffer, int32_t maxLength) = 0;
    virtual int32_t getParameterSteps(int32_t index) = 0;
    // The plug-in's own list for a surface kind and page size; with a null out only the count; 0 for none.
    virtual int32_t getPageTable(int32_t kind, int32_t pageSize, int32_t* out) = 0;
    virtual TQVersion getVersion() = 0;
};

// A plug-in variant announced in the text (kind 4 RTAS, 6 TDM, 7 Native, 8 HDX).
struct TQPageTableVariant {
    int32_t pluginID;
    std::string name;
    int32_t kind;
};

struct TQPageTableIdentity {
    int32_t manufacturerID;
    int32_t productID;
    std::vector<TQPageTableVariant> variants;
};

// Entry values besides parameter indices.
constexpr int32_t kTQPageTableEmpty = -1;
constexpr int32_t kTQPageTableCellMasterBypass = -2;
