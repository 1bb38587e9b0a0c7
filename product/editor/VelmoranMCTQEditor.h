#pragma once

#include "editor/framework/TQEditorBase.h"

namespace VelmoranMC {
// The product's editor level: derives from the framework editor and adds nothing.
class TQEditor : public TQEditorBase {
public:
    using TQEditorBase::TQEditorBase;
};
} // namespace VelmoranMC
