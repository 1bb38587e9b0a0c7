// Build-time tool: writes the LV2 bundle's Turtle files from the effect.
#include <cstdio>
#include <memory>

#include "adapters/lv2/LV2Turtle.h"
#include "framework/effect/TQDefaultHostInterface.h"
#include "framework/effect/TQEffectInterface.h"
#include "framework/runner/TQEffectFactory.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <bundle folder>\n", argv[0]);
        return 2;
    }
    std::unique_ptr<TQEffectInterface> effect(TQCreateProductEffect());
    if (effect == nullptr) {
        std::fprintf(stderr, "the effect cannot be made\n");
        return 1;
    }
    // Attached, the effect holds its parameter values (the presets are read from them).
    TQDefaultHostInterface host(effect.get(), nullptr);
    effect->attachHost(&host);
    const bool written = LV2Turtle::writeBundle(*effect, argv[1]);
    effect->detachHost();
    if (!written) {
        std::fprintf(stderr, "cannot write the Turtle files into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
