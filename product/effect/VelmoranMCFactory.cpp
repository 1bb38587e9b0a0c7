/*
 * Framework entry point: returns the effect built by createVelmoranMCEffect.
 */
#include "framework/runner/TQEffectFactory.h"
#include "product/effect/VelmoranMCImpl.h"

TQEffectInterface* TQCreateProductEffect() {
    return createVelmoranMCEffect();
}
