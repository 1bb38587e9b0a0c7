/*
 * Builds the product's editor for a non-null effect and registers that builder with the effect
 * side.
 */
#include "product/editor/VelmoranMCEditorMaker.h"

#include "product/editor/VelmoranMCEditor.h"
#include "product/effect/VelmoranMCImpl.h"

TQEditorInterface* makeVelmoranMCEditor(TQEffectInterface* effect) {
    return effect != nullptr ? new VelmoranMCEditor(effect) : nullptr;
}

void registerVelmoranMCEditor() {
    setVelmoranMCEditorMaker(&makeVelmoranMCEditor);
}
