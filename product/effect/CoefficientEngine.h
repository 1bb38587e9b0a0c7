#pragma once

namespace VelmoranMC {

// The effect-side coefficient state: computes the circuit model's values in double precision.
class CoefficientEngine {
public:
    CoefficientEngine() = default;
};

} // namespace VelmoranMC
