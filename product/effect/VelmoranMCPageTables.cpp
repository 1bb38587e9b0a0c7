#include "product/effect/VelmoranMCImpl.h"

// Placeholder until the control-surface page tables land.
int32_t VelmoranMCImpl::getPageTable(int32_t kind, int32_t pageSize, int32_t* out) {
    return TQEffect::getPageTable(kind, pageSize, out);
}
