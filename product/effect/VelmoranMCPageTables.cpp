#include <algorithm>
#include <cstring>

#include "product/effect/VelmoranMCImpl.h"

// Control-surface lists, one entry per position; -1 leaves a position empty. Cell lists hold three
// entries per cell: knob, in/out button, select button.

namespace {

constexpr int32_t X = -1;

// The panel order for generic surfaces (page sizes 1, 3, 12 and 30).
constexpr int32_t kGenericOrder[] = {2,  3,  1,  5,  6,  9,  7,  8,  4,  10, 11, 12, 14, 15, 13,
                                     17, 18, 21, 19, 20, 16, 22, 23, 24, 25, 0,  26, 27, 29, 28};

// Kind 9, page size 19: channel set 1, then set 2.
constexpr int32_t kKind9[] = {
    2,  X,  X,  X,  X, 3,  10, X, X, X, X, X, X, X, X, X, X, X, 25, //
    5,  6,  7,  8,  X, 9,  10, X, X, X, X, X, X, X, X, X, X, X, 25, //
    14, X,  X,  X,  X, 15, 22, X, X, X, X, X, X, X, X, X, X, X, 25, //
    17, 18, 19, 20, X, 21, 22, X, X, X, X, X, X, X, X, X, X, X, 25, //
};

// Kind 11, page size 24: 32 cells.
constexpr int32_t kKind11[] = {
    0, 0, X, 6,  6,  X, 7,  7,  X, 8,  8,  X, 3,  1,  X, 2,  X,  X, 9,  4,  X, 5,  X,  X, //
    0, 0, X, 18, 18, X, 19, 19, X, 20, 20, X, 15, 13, X, 14, X,  X, 21, 16, X, 17, X,  X, //
    0, 0, X, 29, 29, X, 27, X,  X, 26, X,  X, 12, 12, X, 25, 25, X, 10, 10, X, 11, 11, X, //
    0, 0, X, 29, 29, X, 27, X,  X, 26, X,  X, 24, 24, X, 25, 25, X, 22, 22, X, 23, 23, X, //
};

// Kind 14, page size 96: 32 cells.
constexpr int32_t kKind14[] = {
    2,  X,  X, X,  X,  X, 6,  6,  X, 2,  X,  X, 12, 12, X, 3, 1, X, 7,  7,  X, 8,  8,  X, //
    0,  0,  X, X,  X,  X, 10, 10, X, 9,  4,  X, 29, 29, X, X, X, X, 25, 25, X, 11, 11, X, //
    27, X,  X, X,  X,  X, 0,  0,  X, 23, 23, X, 26, X,  X, X, X, X, 22, 22, X, 21, 16, X, //
    24, 24, X, 15, 13, X, 19, 19, X, 20, 20, X, 14, X,  X, X, X, X, 18, 18, X, 14, X,  X, //
};

static_assert(std::size(kGenericOrder) == 30);
static_assert(std::size(kKind9) == 76);
static_assert(std::size(kKind11) == 96);
static_assert(std::size(kKind14) == 96);

template <size_t N> int32_t answer(const int32_t (&list)[N], int32_t* out) {
    if (out != nullptr) std::memcpy(out, list, sizeof list);
    return static_cast<int32_t>(N);
}

} // namespace

int32_t VelmoranMCImpl::getPageTable(int32_t kind, int32_t pageSize, int32_t* out) {
    if (kind == 0 && (pageSize == 1 || pageSize == 3 || pageSize == 12 || pageSize == 30))
        return answer(kGenericOrder, out);
    if (kind == 9 && pageSize == 19) return answer(kKind9, out);
    if (kind == 11 && pageSize == 24) return answer(kKind11, out);
    if (kind == 14 && pageSize == 96) return answer(kKind14, out);
    return TQEffect::getPageTable(kind, pageSize, out);
}
