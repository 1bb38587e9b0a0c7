/*
 * Runs the toolbar's editor-size menu. It fills its entries once from the scale table, and turns
 * each pick into a call to selectScale. That call first lets a host rule set a size of its own,
 * then lets the screen fit lower the index, and only then scales the editor and stores the index
 * through the effect. The menu's value always ends up at the index that was applied.
 */
#include "editor/framework/controls/CTQUIScalingOptionMenu.h"

#include <cstring>

#include "editor/framework/TQEditorBase.h"
#include "editor/framework/TQEditorInterface.h"
#include "editor/framework/TQFonts.h"
#include "editor/framework/TQScreen.h"
#include "editor/framework/TQUIScale.h"
#include "framework/effect/TQHostInterface.h"
#include "vstgui/lib/cfont.h"

using namespace VSTGUI;
using namespace TQEditorHelpers;

namespace TQEditorHelpers {
namespace TQVectorStyleHelpers {
namespace {

const CColor kBackground(0, 0, 0, 255);
const CColor kTextColour(14, 150, 204, 255);

// The menu's titles, made once for the process.
const char (*scaleTitles())[CTQToolbarOptionMenu::kTitleLength] {
    // The table is built once, on the first call, and is never freed. It starts zeroed, and each
    // copy stops one byte short of the slot, so every title keeps a terminating zero even when it
    // is cut.
    static const auto* titles = [] {
        auto* table = new char[kScaleCount][CTQToolbarOptionMenu::kTitleLength]{};
        for (int32_t i = 0; i < kScaleCount; ++i)
            std::strncpy(table[i], scaleTitleForIndex(i), CTQToolbarOptionMenu::kTitleLength - 1);
        return table;
    }();
    return titles;
}

} // namespace

CTQUIScalingOptionMenu::CTQUIScalingOptionMenu(const CPoint& origin, TQEditorInterface* editor,
                                               TQEffectInterface* effect, IControlListener* controlListener)
    : CTQToolbarOptionMenu(CRect(origin.x, origin.y, origin.x + kWidth, origin.y + kHeight), controlListener,
                           kTag),
      editor_(editor), effect_(effect) {
    setBackColor(kBackground);
    setFontColor(kTextColour);
    setFont(toolbarFont());
    addEntries(scaleTitles(), kScaleCount);
}

void CTQUIScalingOptionMenu::valueChanged() {
    // Listeners notified by the base class see the value that selectScale left, which may be a
    // smaller index than the one picked.
    selectScale(getCurrentIndex());
    CTQToolbarOptionMenu::valueChanged();
}

void CTQUIScalingOptionMenu::selectScale(int32_t index) {
    if (index < 0 || index >= kScaleCount) return;
    // The menu shows what is applied, and that is what is stored.
    setValue(static_cast<float>(index));
    // When a host rule applies, it has already set the size and stored the index, so the screen
    // fit is skipped.
    if (applyHostScaleRule(index)) return;
    const int32_t fitted = fitIndexToScreen(index);
    if (fitted != index) {
        // Recursion lets the smaller index go through the host rule and the screen fit again. It
        // ends because the fit never lowers index 0.
        selectScale(fitted);
        return;
    }
    if (editor_ != nullptr) editor_->setUIScale(scaleFactorForIndex(index));
    storeScaleIndex(effect_, index);
}

namespace {
// A host whose windows cannot be narrower than this.
constexpr double kNarrowHostMinimumWidth = 451;
constexpr const char* kNarrowHostPrefix = "Pro Tools";
// Room kept free around the editor on its screen.
constexpr double kScreenMargin = 50;

const TQEditorBase* baseOf(TQEditorInterface* editor) {
    return dynamic_cast<const TQEditorBase*>(editor);
}
} // namespace

bool CTQUIScalingOptionMenu::applyHostScaleRule(int32_t index) {
    const TQEditorBase* base = baseOf(editor_);
    if (base == nullptr || base->host() == nullptr) return false;
    char name[64] = {};
    // Passing one byte less than the buffer keeps its last zero, so the name stays terminated. An
    // unnamed host gets no rule.
    if (!base->host()->GetHostName(name, sizeof name - 1)) return false;
    // Compares only the prefix's length, so any name that starts with it matches.
    if (std::strncmp(name, kNarrowHostPrefix, std::strlen(kNarrowHostPrefix)) != 0) return false;
    const double width = base->editorRect().getWidth();
    const double baseScale = editor_->getBaseScale();
    // The rule applies only when the chosen scale would make the editor narrower than the minimum.
    // Zero width leaves it out.
    if (width <= 0 ||
        width * baseScale * static_cast<double>(scaleFactorForIndex(index)) >= kNarrowHostMinimumWidth)
        return false;
    // Scales just past the minimum width. For a 300-wide editor at base scale 1, the factor is 451
    // / 300 + 0.01 ≈ 1.513. The index that was picked is still the one stored.
    editor_->setUIScale(static_cast<float>(kNarrowHostMinimumWidth / (baseScale * width) + 0.01));
    storeScaleIndex(effect_, index);
    return true;
}

int32_t CTQUIScalingOptionMenu::fitIndexToScreen(int32_t index) {
    // Index 0 is returned as it is, because it is the floor that ends selectScale's recursion.
    if (index == 0 || editor_ == nullptr) return index;
    const TQEditorBase* base = baseOf(editor_);
    const TQScreenSize screen = screenOfFrame(editor_->getFrame());
    if (base == nullptr || screen.kind == TQScreenSize::kNoWindow) return index;
    const double availableWidth = screen.width - kScreenMargin;
    const double availableHeight = screen.height - kScreenMargin;
    const double scale = editor_->getBaseScale() * scaleFactorForIndex(index);
    const bool fits = base->editorRect().getWidth() * scale <= availableWidth &&
                      base->editorRect().getHeight() * scale <= availableHeight;
    // Steps down only one index. Further steps come from selectScale calling itself again. For
    // example, on a 1920 × 1080 screen an 800 × 700 editor at 1.5 is 1050 high, which exceeds
    // 1030, so the next smaller index is tried.
    return fits ? index : index - 1;
}

} // namespace TQVectorStyleHelpers
} // namespace TQEditorHelpers
