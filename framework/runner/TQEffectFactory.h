#pragma once

class TQEffectInterface;

// The one place where a format adapter meets the product: the product's library defines this
// function, and adapters, hosts and tools make the effect through it. The caller owns the effect;
// null when it could not be made.
TQEffectInterface* TQCreateProductEffect();
