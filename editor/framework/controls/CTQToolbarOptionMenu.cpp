#include "editor/framework/controls/CTQToolbarOptionMenu.h"

#include <cstring>
#include <string>

using namespace VSTGUI;

namespace TQEditorHelpers {
namespace TQVectorStyleHelpers {

CTQToolbarOptionMenu::CTQToolbarOptionMenu(const CRect& size, IControlListener* controlListener,
                                           int32_t controlTag)
    : COptionMenu(size, controlListener, controlTag) {}

void CTQToolbarOptionMenu::addEntries(const char (*titles)[kTitleLength], int32_t count) {
    if (titles == nullptr) return;
    for (int32_t i = 0; i < count; ++i) {
        // A title that fills its slot is cut there rather than read past it.
        const size_t length = strnlen(titles[i], kTitleLength);
        addEntry(std::string(titles[i], length).c_str());
    }
}

} // namespace TQVectorStyleHelpers
} // namespace TQEditorHelpers
