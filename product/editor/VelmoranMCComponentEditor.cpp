// Compiled into the component's binary only: from loading on, the effect's createEditor makes
// the panel.
#include "product/editor/VelmoranMCEditorMaker.h"

namespace {
const bool registered = (registerVelmoranMCEditor(), true);
} // namespace
