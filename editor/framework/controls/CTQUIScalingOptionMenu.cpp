#include "editor/framework/controls/CTQUIScalingOptionMenu.h"

#include <cstring>

#include "editor/framework/TQEditorInterface.h"
#include "editor/framework/TQUIScale.h"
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
                                               TQEffectInterface* effect, IControlListener* listener)
    : CTQToolbarOptionMenu(CRect(origin.x, origin.y, origin.x + kWidth, origin.y + kHeight), listener, kTag),
      editor_(editor), effect_(effect) {
    setBackColor(kBackground);
    setFontColor(kTextColour);
    setFont(makeOwned<CFontDesc>("RobotoRegular", 14));
    addEntries(scaleTitles(), kScaleCount);
}

void CTQUIScalingOptionMenu::valueChanged() {
    selectScale(getCurrentIndex());
    CTQToolbarOptionMenu::valueChanged();
}

void CTQUIScalingOptionMenu::selectScale(int32_t index) {
    if (index < 0 || index >= kScaleCount) return;
    if (applyHostScaleRule(index)) return;
    index = fitIndexToScreen(index);
    if (editor_ != nullptr) editor_->setUIScale(scaleFactorForIndex(index));
    storeScaleIndex(effect_, index);
}

bool CTQUIScalingOptionMenu::applyHostScaleRule(int32_t) {
    return false;
}

int32_t CTQUIScalingOptionMenu::fitIndexToScreen(int32_t index) {
    return index;
}

} // namespace TQVectorStyleHelpers
} // namespace TQEditorHelpers
