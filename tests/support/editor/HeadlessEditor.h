#pragma once

#include "editor/framework/TQEditorBase.h"
#include "vstgui/lib/cframe.h"

// The framework editor with a frame of a fixed size and no product layout: tests add their
// own controls after `open`, then call `finishOpen` (what a product editor does at the end).
class HeadlessEditor : public TQEditorBase {
public:
    HeadlessEditor(TQEffectInterface* effect, double width = 200, double height = 100)
        : TQEditorBase(effect), width_(width), height_(height) {
        setRect(0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height));
    }
    bool open(void* parentView) override {
        if (!TQEditorBase::open(parentView)) return false;
        return openFrame(parentView, VSTGUI::CRect(0, 0, width_, height_));
    }
    void finishOpen() { buildToolbar(getFrame(), -1, -1, -1, -1, nullptr, nullptr); }
    VSTGUI::CControl* lastTouched() const { return lastTouched_; }

private:
    double width_;
    double height_;
};
