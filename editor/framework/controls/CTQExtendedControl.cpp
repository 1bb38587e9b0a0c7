// The mix-in's state, its way to the effect, parameter lock and the context menu.
#include "editor/framework/controls/CTQExtendedControl.h"

#include "editor/framework/TQBitmapCache.h"
#include "editor/framework/TQEditorInterface.h"
#include "editor/framework/TQEditorTags.h"
#include "editor/framework/artwork/TQEmbeddedImages.h"
#include "framework/effect/TQEffectInterface.h"
#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/cframe.h"
#include "vstgui/lib/controls/ccontrol.h"
#include "vstgui/lib/controls/coptionmenu.h"

using namespace VSTGUI;

namespace TQEditorHelpers {
namespace {

// Adds a VSTGUI reference; null is ignored.
void keep(CBitmap* bitmap) {
    if (bitmap != nullptr) bitmap->remember();
}

// Drops the reference and nulls the slot, so a second release does nothing.
void release(CBitmap*& bitmap) {
    if (bitmap != nullptr) bitmap->forget();
    bitmap = nullptr;
}

// The context menu's own tag: never a parameter, so its gestures never reach the effect.
constexpr int32_t kContextMenuTag = -1;

} // namespace

CTQExtendedControl::CTQExtendedControl() = default;

// The copy belongs to another control: it finds its own control, effect, menu and looks.
CTQExtendedControl::CTQExtendedControl(const CTQExtendedControl& other)
    : IControlListener(other), hasHitArea_(other.hasHitArea_), wheelEnabled_(other.wheelEnabled_),
      valueLabelEnabled_(other.valueLabelEnabled_), learnDisplay_(other.learnDisplay_),
      contextMenuEnabled_(other.contextMenuEnabled_), highlightState_(other.highlightState_),
      hitArea_(other.hitArea_), highlightColour_(other.highlightColour_),
      valueLabelWidth_(other.valueLabelWidth_), valueLabelVerticalFactor_(other.valueLabelVerticalFactor_),
      valueLabelBackground_(other.valueLabelBackground_), valueLabelFrame_(other.valueLabelFrame_),
      valueLabelText_(other.valueLabelText_), assignedBitmap_(other.assignedBitmap_),
      unassignedBitmap_(other.unassignedBitmap_), learningBitmap_(other.learningBitmap_),
      cachedController_(other.cachedController_), learnCallback_(other.learnCallback_),
      previousValue_(other.previousValue_) {
    // The copy shares the learn bitmaps with its source, so each gets its own reference, matched
    // by the destructor. ownBitmap_, lockIcon_ and contextMenu_ are not copied and start null.
    keep(assignedBitmap_);
    keep(unassignedBitmap_);
    keep(learningBitmap_);
}

CTQExtendedControl::~CTQExtendedControl() noexcept {
    release(ownBitmap_);
    release(assignedBitmap_);
    release(unassignedBitmap_);
    release(learningBitmap_);
    release(lockIcon_);
    dimmedBitmap_ = nullptr; // owned by tintedBitmaps_
    // The listener is cleared before the menu is forgotten, so a menu that lives on cannot call
    // back into this object.
    if (contextMenu_ != nullptr) {
        contextMenu_->setListener(nullptr);
        contextMenu_->forget();
        contextMenu_ = nullptr;
    }
}

// Resolves lazily by casting the mix-in to the control it is mixed into. A null result is not
// cached and is tried again on the next call.
CControl* CTQExtendedControl::control() {
    if (control_ == nullptr) control_ = dynamic_cast<CControl*>(this);
    return control_;
}

// Found through the frame's editor. It stays null until the control sits in a frame whose editor
// implements TQEditorInterface, and a non-null result is reused.
TQEffectInterface* CTQExtendedControl::effect() {
    if (effect_ != nullptr) return effect_;
    CControl* self = control();
    CFrame* frame = self != nullptr ? self->getFrame() : nullptr;
    if (frame == nullptr) return nullptr;
    if (auto* editor = dynamic_cast<TQEditorInterface*>(frame->getEditor())) effect_ = editor->getEffect();
    return effect_;
}

// Fails only without a control. The lock icon and the menu are each built once; a missing image
// leaves the icon null and is retried on the next call.
bool CTQExtendedControl::ensureReady() {
    CControl* self = control();
    if (self == nullptr) return false;
    effect();
    if (lockIcon_ == nullptr) {
        if (const TQEmbeddedImage* image = findEmbeddedImage("LockIcon"))
            lockIcon_ = getBitmap(TQBitmapSource::memory(image->bytes, image->size, 2));
    }
    if (contextMenu_ == nullptr) {
        // The menu reports to this object, so choosing an entry arrives in valueChanged. Its
        // colours are all transparent so the view draws nothing itself. Entry 0 is the "Lock"
        // entry read elsewhere.
        contextMenu_ = new COptionMenu(CRect(0, 0, 0, 0), this, kContextMenuTag);
        contextMenu_->setBackColor(kTransparentCColor);
        contextMenu_->setFrameColor(kTransparentCColor);
        contextMenu_->setFontColor(kTransparentCColor);
        contextMenu_->addEntry("Lock");
    }
    return true;
}

bool CTQExtendedControl::isParameterControl() {
    CControl* self = control();
    return self != nullptr && isParameterTag(self->getTag());
}

TQParameterLockExtensionInterface* CTQExtendedControl::lockInterface() {
    return dynamic_cast<TQParameterLockExtensionInterface*>(effect());
}

// Does nothing for non-parameter tags. It redraws even when the effect offers no lock interface.
void CTQExtendedControl::setLocked(bool on) {
    if (!isParameterControl()) return;
    if (TQParameterLockExtensionInterface* locks = lockInterface())
        locks->setParameterLocked(tagIndex(control()->getTag()), on);
    control()->invalid();
}

bool CTQExtendedControl::isLocked() {
    if (!isParameterControl()) return false;
    TQParameterLockExtensionInterface* locks = lockInterface();
    return locks != nullptr && locks->isParameterLocked(tagIndex(control()->getTag()));
}

// The check mark is set from the current lock state just before popping up. A menu already
// attached is not popped up again.
void CTQExtendedControl::showContextMenu(const CPoint& framePoint) {
    if (!ensureReady() || contextMenu_ == nullptr) return;
    contextMenu_->checkEntry(0, isLocked());
    CFrame* frame = control()->getFrame();
    // A frame without a window (drawn headless) has no platform menu to pop up.
    if (frame == nullptr || frame->getPlatformFrame() == nullptr || contextMenu_->isAttached()) return;
    contextMenu_->popup(frame, framePoint);
}

// Only its own menu's changes count. The lock is set to the opposite of the entry's check mark,
// which showContextMenu set from the lock state, so choosing Lock flips it.
void CTQExtendedControl::valueChanged(CControl* sender) {
    if (sender == nullptr || sender != contextMenu_) return;
    CMenuItem* lockEntry = contextMenu_->getEntry(0);
    if (lockEntry == nullptr) return;
    setLocked(!lockEntry->isChecked());
}

// An area with zero or negative width or height removes the restriction.
void CTQExtendedControl::setHitArea(const CRect& area) {
    hitArea_ = area;
    hasHitArea_ = area.getWidth() > 0 && area.getHeight() > 0;
}

bool CTQExtendedControl::hasHitArea() const {
    return hasHitArea_;
}

CRect CTQExtendedControl::hitArea() const {
    return hitArea_;
}

// Reads control_ directly, so every point is accepted until control() has resolved it. The
// relative area is moved by the view's top-left: area (5,5,15,15) in a view at (100,200) tests
// (105,205,115,215).
bool CTQExtendedControl::acceptsPoint(const CPoint& where) const {
    if (!hasHitArea_ || control_ == nullptr) return true;
    CRect area = hitArea_;
    area.offset(control_->getViewSize().left, control_->getViewSize().top);
    return area.pointInside(where);
}

void CTQExtendedControl::setHighlightState(int32_t state, const CColor& colour) {
    highlightState_ = state;
    highlightColour_ = colour;
    if (CControl* self = control()) self->invalid();
}

int32_t CTQExtendedControl::highlightState() const {
    return highlightState_;
}

// A width above zero turns the label on.
void CTQExtendedControl::setValueLabel(const CColor& background, const CColor& frame, const CColor& text,
                                       double width, float verticalFactor) {
    valueLabelBackground_ = background;
    valueLabelFrame_ = frame;
    valueLabelText_ = text;
    valueLabelWidth_ = width;
    valueLabelVerticalFactor_ = verticalFactor;
    valueLabelEnabled_ = width > 0;
}

bool CTQExtendedControl::isValueLabelFlag() const {
    return valueLabelFlag_;
}

void CTQExtendedControl::setValueLabelFlag() {
    valueLabelFlag_ = true;
}

void CTQExtendedControl::clearValueLabelFlag() {
    valueLabelFlag_ = false;
}

void CTQExtendedControl::setWheelEnabled(bool on) {
    wheelEnabled_ = on;
}

bool CTQExtendedControl::isWheelGesture() const {
    return wheelGesture_;
}

void CTQExtendedControl::beginWheelGesture() {
    wheelGesture_ = true;
}

void CTQExtendedControl::endWheelGesture() {
    wheelGesture_ = false;
}

bool CTQExtendedControl::isEnabled() const {
    return enabled_;
}

int32_t CTQExtendedControl::cachedController() const {
    return cachedController_;
}

// -1 means no controller is assigned.
void CTQExtendedControl::forgetController() {
    cachedController_ = -1;
}

void CTQExtendedControl::setLearnCallback(CTQMidiControllerAssignmentOverlayInterface* overlay) {
    learnCallback_ = overlay;
}

CBitmap* CTQExtendedControl::dimmedBitmap() const {
    return dimmedBitmap_;
}

// Returns the point unchanged when there is no control.
CPoint CTQExtendedControl::toFramePoint(CPoint where) {
    if (CControl* self = control()) self->localToFrame(where);
    return where;
}

} // namespace TQEditorHelpers
