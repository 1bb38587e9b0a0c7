/*
 * Adopts any handed-over target list first, then moves every slot one pole-step towards its
 * target.
 */
#include "product/effect/TQInterpolator.h"

namespace TQHelpers {

void TQInterpolator::step() {
    TQGenericInterpolator<double>::step();
    SlotList& list = active();
    for (int32_t i = 0; i < getSlotCount(); ++i) {
        double* value = list.destinations[i];
        *value += (list.targets[i] - *value) * coefficient_;
    }
}

} // namespace TQHelpers
