#include <algorithm>

#include "framework/xml/TQPageTables.h"

const TQSurfaceTable kTQSurfaceTables[kTQSurfaceTableCount] = {
    {"BkCS", 4, 12}, {"BkSF", 5, 16}, {"DgCP", 9, 19},  {"DgEQ", 8, 43},  {"DgGT", 10, 20}, {"FrTL", 6, 24},
    {"HgTL", 7, 8},  {"MkTL", 2, 8},  {"PcTL", 3, 16},  {"PgTL", 0, 1},   {"PgTL", 0, 5},   {"PgTL", 0, 6},
    {"PgTL", 0, 8},  {"PgTL", 0, 16}, {"Av48", 14, 96}, {"Av46", 13, 72}, {"Av81", 11, 24}, {"Av18", 12, 24},
};

namespace {

// No surface has pages or lists anywhere near this; a larger count is taken as a broken answer.
constexpr int32_t kMaxEntries = 1 << 16;
constexpr int32_t kMaxSourcePageSize = 256;

using List = std::vector<int32_t>;

List ownList(TQPageTableSource& source, int32_t kind, int32_t pageSize) {
    const int32_t count = source.getPageTable(kind, pageSize, nullptr);
    if (count <= 0 || count > kMaxEntries) return {};
    List list(static_cast<size_t>(count), kTQPageTableEmpty);
    const int32_t filled = source.getPageTable(kind, pageSize, list.data());
    if (filled <= 0) return {};
    list.resize(static_cast<size_t>(std::min(filled, count)));
    return list;
}

// Columns and rows of one page of a cell surface.
struct CellLayout {
    int32_t columns;
    int32_t rows;
};

CellLayout cellLayout(int32_t kind) {
    switch (kind) {
    case 11:
        return {1, 8};
    case 12:
        return {8, 1};
    case 13:
        return {6, 4};
    default:
        return {8, 4};
    }
}

// A plain list keeps its order on any page size: pages of a size that divides (or is divided by)
// the requested one regroup without moving an entry.
List rearrangedKind0(TQPageTableSource& source, int32_t pageSize) {
    for (int32_t size = pageSize - 1; size >= 1; --size)
        if (pageSize % size == 0)
            if (List list = ownList(source, 0, size); !list.empty()) return list;
    for (int32_t size = 2 * pageSize; size <= kMaxSourcePageSize; size += pageSize)
        if (List list = ownList(source, 0, size); !list.empty()) return list;
    return {};
}

List kind0List(TQPageTableSource& source, int32_t pageSize) {
    if (List list = ownList(source, 0, pageSize); !list.empty()) return list;
    return rearrangedKind0(source, pageSize);
}

bool isSwitch(TQPageTableSource& source, int32_t entry) {
    const int32_t n = source.getNumParameters();
    if (entry == n && source.hasMasterBypass()) return true;
    return entry >= 0 && entry < n && source.getParameterSteps(entry) == 2;
}

// Two positions per entry: the control, then the same control again when it is a two-way switch.
List pairedFromKind0(TQPageTableSource& source, int32_t pageSize) {
    if (pageSize % 2 != 0) return {};
    List out;
    for (const int32_t entry : kind0List(source, pageSize / 2)) {
        out.push_back(entry);
        out.push_back(isSwitch(source, entry) ? entry : kTQPageTableEmpty);
    }
    return out;
}

// Each page found at a smaller size fills one page of the requested size.
List repagedFromSmaller(TQPageTableSource& source, int32_t kind, int32_t pageSize) {
    for (int32_t size = pageSize - 1; size >= 1; --size) {
        const List list = ownList(source, kind, size);
        if (list.empty()) continue;
        List out;
        for (size_t start = 0; start < list.size(); start += static_cast<size_t>(size)) {
            const size_t end = std::min(list.size(), start + static_cast<size_t>(size));
            out.insert(out.end(), list.begin() + static_cast<std::ptrdiff_t>(start),
                       list.begin() + static_cast<std::ptrdiff_t>(end));
            if (end < list.size())
                out.resize(out.size() + static_cast<size_t>(pageSize - size), kTQPageTableEmpty);
        }
        return out;
    }
    return {};
}

// Cells of a kind with C columns of R rows become cells of a kind with R columns of C rows.
List transposedCells(const List& source, CellLayout from) {
    const int32_t perPage = from.columns * from.rows;
    const int32_t cells = static_cast<int32_t>(source.size() / 3);
    List out(static_cast<size_t>((cells + perPage - 1) / perPage * perPage * 3), kTQPageTableEmpty);
    for (int32_t cell = 0; cell < cells; ++cell) {
        const int32_t page = cell / perPage;
        const int32_t column = cell % perPage / from.rows;
        const int32_t row = cell % perPage % from.rows;
        // The new layout has from.rows columns of from.columns rows; (row, column) swap places.
        const int32_t target = page * perPage + row * from.columns + column;
        for (int32_t k = 0; k < 3; ++k)
            out[static_cast<size_t>(3 * target + k)] = source[static_cast<size_t>(3 * cell + k)];
    }
    while (out.size() >= 3 && out[out.size() - 1] == kTQPageTableEmpty &&
           out[out.size() - 2] == kTQPageTableEmpty && out[out.size() - 3] == kTQPageTableEmpty)
        out.resize(out.size() - 3);
    return out;
}

List cellsFromKind0(TQPageTableSource& source) {
    for (int32_t size = 8; size >= 1; --size) {
        const List list = ownList(source, 0, size);
        if (list.empty()) continue;
        List out;
        for (const int32_t entry : list) {
            out.push_back(entry == source.getNumParameters() ? kTQPageTableCellMasterBypass : entry);
            out.push_back(kTQPageTableEmpty);
            out.push_back(kTQPageTableEmpty);
        }
        return out;
    }
    return {};
}

} // namespace

std::vector<int32_t> TQPageTableList(TQPageTableSource& source, int32_t kind, int32_t pageSize) {
    if (pageSize <= 0) return {};
    if (List list = ownList(source, kind, pageSize); !list.empty()) return list;
    switch (kind) {
    case 0:
        return rearrangedKind0(source, pageSize);
    case 1:
        return pairedFromKind0(source, pageSize);
    case 2:
        return TQPageTableList(source, 1, pageSize);
    case 6:
    case 7:
        return kind0List(source, pageSize);
    case 8:
    case 9:
    case 10:
        return repagedFromSmaller(source, kind, pageSize);
    case 11:
    case 12: {
        const int32_t other = kind == 11 ? 12 : 11;
        if (const List list = ownList(source, other, pageSize); !list.empty())
            return transposedCells(list, cellLayout(other));
        return cellsFromKind0(source);
    }
    default:
        return {};
    }
}
