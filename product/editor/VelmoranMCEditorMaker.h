#pragma once

class TQEditorInterface;
class TQEffectInterface;

// Makes the product's panel for an effect (the caller owns it).
TQEditorInterface* makeVelmoranMCEditor(TQEffectInterface* effect);
// Lets the effect's createEditor make the panel.
void registerVelmoranMCEditor();
