#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/xml/TQPageTableSource.h"

// One surface table of the text: its type, its kind and the page size asked for.
struct TQSurfaceTable {
    const char* type;
    int32_t kind;
    int32_t pageSize;
};
constexpr int32_t kTQSurfaceTableCount = 18;
extern const TQSurfaceTable kTQSurfaceTables[kTQSurfaceTableCount];

// Kinds 11 to 14 list cells of three entries (knob, in/out button, select button).
constexpr bool TQIsCellKind(int32_t kind) {
    return kind >= 11 && kind <= 14;
}

// The plug-in's own list, else one derived from the lists it has; empty when there is none.
std::vector<int32_t> TQPageTableList(TQPageTableSource& source, int32_t kind, int32_t pageSize);

// The whole "PageTables" text. False, with an empty text, when no surface table has a list.
bool TQGeneratePageTableXML(TQPageTableSource& source, const TQPageTableIdentity& identity, std::string& out);
