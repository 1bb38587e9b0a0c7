#pragma once

#include <vector>

#include "editor/EditorTestEffect.h"
#include "editor/HeadlessEditor.h"
#include "editor/framework/toolbar/CTQPluginToolbarContainer.h"
#include "vstgui/lib/controls/ccontrol.h"

// A framework editor with toolbar and information bar, built as a product editor builds it.
class ToolbarEditor : public HeadlessEditor {
public:
    ToolbarEditor(TQEffectInterface* effect, double width, uint32_t flags = 0)
        : HeadlessEditor(effect, width, 200), flags_(flags) {
        setRect(0, 0, static_cast<int32_t>(width), 200);
    }
    bool hasToolbar() override { return true; }
    bool hasInfoBar() override { return true; }
    uint32_t editorFlags() override { return flags_; }
    // Opens with the product's right-hand controls (null-terminated) and the bank parameter.
    bool openWith(std::vector<VSTGUI::CView*> right, int32_t bankParam = -1) {
        if (!open(nullptr)) return false;
        right.push_back(nullptr);
        buildToolbar(getFrame(), 3, bankParam, -1, -1, nullptr, right.data());
        return true;
    }
    TQEditorHelpers::CTQPluginToolbarContainer* bar() const {
        return dynamic_cast<TQEditorHelpers::CTQPluginToolbarContainer*>(toolbarContainer());
    }

private:
    uint32_t flags_;
};
