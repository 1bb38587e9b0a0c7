#pragma once

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "editor/EditorTestEffect.h"
#include "editor/framework/splash/CTQVersionSplashScreen.h"
#include "product/editor/VelmoranMCEditor.h"
#include "product/effect/VelmoranMCImpl.h"
#include "vstgui/lib/cframe.h"
#include "vstgui/lib/controls/ccontrol.h"

// The product's effect with a recording host, and its panel opened without a window.
class PanelTest : public ::testing::Test {
protected:
    void open(int32_t inputs = 2) {
        effect.setChannelConfig(inputs, inputs == 1 ? 1 : 2);
        editor = std::make_unique<VelmoranMCEditor>(&effect);
        editor->setHost(&host);
        ASSERT_TRUE(editor->open(nullptr));
    }
    void TearDown() override {
        if (editor) editor->close();
    }
    // Every control in the content with this tag, in creation order.
    std::vector<VSTGUI::CControl*> withTag(int32_t tag) const {
        std::vector<VSTGUI::CControl*> out;
        collect(editor->contentContainer(), tag, out);
        return out;
    }

public:
    static void collect(VSTGUI::CViewContainer* container, int32_t tag, std::vector<VSTGUI::CControl*>& out) {
        container->forEachChild([&](VSTGUI::CView* view) {
            if (auto* control = dynamic_cast<VSTGUI::CControl*>(view);
                control != nullptr && control->getTag() == tag)
                out.push_back(control);
            if (auto* inner = view->asViewContainer()) collect(inner, tag, out);
            // The About page is not a child: it is shown as a modal view.
            if (auto* splash = dynamic_cast<TQEditorHelpers::CTQSplashScreenContainer*>(view))
                collect(splash->containerPage(), tag, out);
        });
    }

protected:
    // A control's centre on the background (content coordinates).
    static VSTGUI::CPoint centre(VSTGUI::CControl* control) { return control->getViewSize().getCenter(); }
    void tick() { editor->refreshControls(); }
    // The control with this tag centred on (x, y) of the background; null when there is none.
    VSTGUI::CControl* at(uint32_t tag, double x, double y) const {
        for (VSTGUI::CControl* candidate : withTag(static_cast<int32_t>(tag)))
            if (std::abs(centre(candidate).x - x) < 0.51 && std::abs(centre(candidate).y - y) < 0.51)
                return candidate;
        return nullptr;
    }

    VelmoranMCImpl effect;
    RecordingEditorHost host{&effect};
    std::unique_ptr<VelmoranMCEditor> editor;
};
