/*
 * Implements the editor's lifetime and host-facing calls. It sizes the editor in points, opens a
 * VSTGUI frame either inside a host X11 window or headless for offscreen drawing, and turns host
 * key and wheel calls into VSTGUI events. It also keeps the UI and base scales, whose product sets
 * the bitmap scale. open only prepares images and resets refresh state; openFrame creates the
 * frame, and close tears it down after dropping every pointer into the view tree. A flag per
 * parameter tracks gestures in progress and is cleared on close.
 */
#include "editor/framework/TQEditorBase.h"

#include <algorithm>
#include <cmath>

#include "editor/framework/TQBitmapCache.h"
#include "editor/framework/TQEditorFrame.h"
#include "editor/framework/TQEditorRuntime.h"
#include "editor/framework/TQEditorTags.h"
#include "editor/framework/TQModifierKeys.h"
#include "editor/framework/TQRunLoopBridge.h"
#include "editor/framework/TQUIScale.h"
#include "framework/effect/TQEffectInterface.h"
#include "framework/effect/TQHostInterface.h"
#include "framework/platform/TQPlatform.h"
#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/cframe.h"
#include "vstgui/lib/cviewcontainer.h"
#include "vstgui/lib/platform/platform_x11.h"

using namespace VSTGUI;

namespace {

// Builds the resources folder under the effect's bundle path, or an empty string when there is no
// effect or no path; the buffer starts zeroed and one byte is held back, so the text stays
// terminated.
std::string resourceFolderOf(TQEffectInterface* effect) {
    char path[2048] = {};
    if (effect != nullptr) effect->getBundlePath(path, sizeof path - 1);
    return path[0] != '\0' ? std::string(path) + "/Contents/Resources/" : std::string();
}
} // namespace

// A negative parameter count from the effect becomes 0, which leaves the per-parameter edit flags
// empty.
TQEditorBase::TQEditorBase(TQEffectInterface* effect)
    : effect_(effect), parameterCount_(effect != nullptr ? std::max(0, effect->getNumParameters()) : 0),
      editFlags_(static_cast<size_t>(parameterCount_), 0) {
    uiScale_ = TQEditorHelpers::scaleFactorForIndex(TQEditorHelpers::storedScaleIndex(effect));
    // The toolkit, the bundle's fonts and images: once per process, from the first editor.
    TQEditorHelpers::initEditorToolkit(resourceFolderOf(effect));
}

TQEditorBase::~TQEditorBase() {
    if (getFrame() != nullptr) close();
    if (background_ != nullptr) background_->forget();
}

TQEffectInterface* TQEditorBase::getEffect() {
    return effect_;
}

// The modifier masks are process-wide and follow the host's plug-in format; the knob mode goes
// back to linear even for a null host.
void TQEditorBase::setHost(TQHostInterface* host) {
    host_ = host;
    if (host != nullptr) {
        const auto masks = TQEditorHelpers::modifierMasksForPlugInFormat(host->GetPlugInFormat());
        TQEditorHelpers::setModifierMasks(masks.reset, masks.linear, masks.fine);
    }
    knobMode_ = kLinearMode;
}

void TQEditorBase::clearHost() {
    host_ = nullptr;
}

void TQEditorBase::setKnobMode(int32_t mode) {
    knobMode_ = mode;
}

int32_t TQEditorBase::getKnobMode() const {
    return knobMode_;
}

// In points: hosts multiply by getScale themselves.
bool TQEditorBase::getRect(ERect** rect) {
    // Rounds each edge and clamps it to the 16-bit range, so a bottom of 40000.4 becomes 32767;
    // the result lives in a member, so the pointer handed out stays valid after return.
    if (rect == nullptr) return false;
    auto clip = [](double v) { return static_cast<int16_t>(std::clamp(std::lround(v), -32768L, 32767L)); };
    erect_.top = clip(rect_.top);
    erect_.left = clip(rect_.left);
    erect_.bottom = clip(rect_.bottom);
    erect_.right = clip(rect_.right);
    *rect = &erect_;
    return true;
}

bool TQEditorBase::open(void*) {
    if (host_ == nullptr) return false;
    // The images load for the scale the panel opens at, before the controls ask for them.
    float uiScale = uiScale_;
    // With the stored-scale flag the images load for the scale in the preferences, but uiScale_
    // itself is not changed here.
    if ((editorFlags() & kFlagApplyStoredScale) != 0)
        uiScale = TQEditorHelpers::scaleFactorForIndex(TQEditorHelpers::storedScaleIndex(effect_));
    TQEditorHelpers::prepareBitmapsForScale(static_cast<double>(baseScale_ * uiScale));
    lastChangeCount_ = -1;
    lastRefresh_ = millisecondClock();
    lastTouched_ = nullptr;
    return true;
}

bool TQEditorBase::openFrame(void* parentView, const CRect& size) {
    // One frame per editor: a second open fails while the first exists, and an embedded frame
    // needs a reachable X display.
    if (frame != nullptr) return false;
    if (parentView != nullptr && !TQEditorHelpers::displayAvailable()) return false;
    auto* newFrame = new TQEditorHelpers::TQEditorFrame(size, this);
    if (parentView != nullptr) {
        X11::FrameConfig config;
        config.runLoop = TQEditorHelpers::mainRunLoopBridge();
        if (!newFrame->open(parentView, PlatformType::kX11EmbedWindowID, &config)) {
            // The frame that failed to open is released here, and frame stays null.
            newFrame->forget();
            return false;
        }
        hasWindow_ = true;
    } else {
        // No window: the frame is attached to itself so that its views find it (gestures,
        // drawing into offscreen bitmaps).
        newFrame->attached(newFrame);
        hasWindow_ = false;
    }
    frame = newFrame;
    return true;
}

// A frame drawn without a window is not an open editor window.
bool TQEditorBase::isOpen() {
    return frame != nullptr && hasWindow_;
}

void TQEditorBase::close() {
    if (effect_ != nullptr &&
        (effect_->getFeatureFlags() & (kTQFeatureMidiMapping | kTQFeatureGenerator)) != 0)
        effect_->setMidiLearn(false);
    // Raw pointers into the view tree are dropped before the frame closes and takes its views with
    // it.
    overlay_ = nullptr;
    overlayView_ = nullptr;
    bankButtons_.clear();
    toolbar_ = nullptr;
    infoBar_ = nullptr;
    content_ = nullptr;
    lastTouched_ = nullptr;
    clearControls();
    if (frame != nullptr) {
        frame->unregisterKeyboardHook(&keyboardHook_);
        // frame is nulled before close runs, so code reached during the close sees no open editor.
        CFrame* closing = frame;
        frame = nullptr;
        closing->close();
    }
    hasWindow_ = false;
    // Gestures still marked as running are forgotten, so isEditing reports none after closing.
    std::fill(editFlags_.begin(), editFlags_.end(), 0);
}

int32_t TQEditorBase::onKeyDown(VstKeyCode& key) {
    if (frame == nullptr) return 0;
    KeyboardEvent event;
    event.type = EventType::KeyDown;
    event.character = static_cast<char32_t>(key.character);
    event.virt = static_cast<VirtualKey>(key.virt);
    frame->dispatchEvent(event);
    return event.consumed ? 1 : 0;
}

int32_t TQEditorBase::onKeyUp(VstKeyCode& key) {
    if (frame == nullptr) return 0;
    KeyboardEvent event;
    event.type = EventType::KeyUp;
    event.character = static_cast<char32_t>(key.character);
    event.virt = static_cast<VirtualKey>(key.virt);
    frame->dispatchEvent(event);
    return event.consumed ? 1 : 0;
}

bool TQEditorBase::onWheel(float distance) {
    if (frame == nullptr) return false;
    CPoint where;
    // The host passes only a distance, so the event is placed at the mouse's current position in
    // the frame.
    frame->getCurrentMouseLocation(where);
    MouseWheelEvent event;
    event.mousePosition = where;
    event.deltaY = distance;
    frame->dispatchEvent(event);
    return event.consumed;
}

int32_t TQEditorBase::unusedInputQuery() {
    return 0;
}

void TQEditorBase::setEditorRect(const CRect& rect) {
    if (frame == nullptr) return;
    CRect clipped = rect;
    clipped.bound(frame->getViewSize());
    frame->invalidRect(clipped);
}

bool TQEditorBase::unusedRefreshQuery() {
    return true;
}

void TQEditorBase::setUIScale(float scale) {
    if (!std::isfinite(scale) || scale <= 0.0f) return;
    uiScale_ = scale;
    applyScale(true);
}

float TQEditorBase::getScale() {
    return baseScale_ * uiScale_;
}

void TQEditorBase::setBaseScale(float scale) {
    // Unlike setUIScale, an unchanged base scale returns without rescaling.
    if (!std::isfinite(scale) || scale <= 0.0f || scale == baseScale_) return;
    baseScale_ = scale;
    applyScale(true);
}

float TQEditorBase::getBaseScale() {
    return baseScale_;
}

CFrame* TQEditorBase::getFrame() const {
    return frame;
}

void TQEditorBase::setModifierKeys(uint32_t reset, uint32_t linear, uint32_t fine) {
    TQEditorHelpers::setModifierMasks(reset, linear, fine);
}

uint32_t TQEditorBase::editorFlags() {
    return 0;
}

bool TQEditorBase::hasToolbar() {
    return false;
}

bool TQEditorBase::hasInfoBar() {
    return false;
}

void TQEditorBase::setRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // The stored height includes the bars: setRect(0, 0, 600, 400) with both a toolbar and an
    // information bar stores a bottom of 448.
    const CCoord bars = (hasToolbar() ? kBarHeight : 0) + (hasInfoBar() ? kBarHeight : 0);
    rect_ = CRect(left, top, right, bottom + bars);
}

void TQEditorBase::loadBackground(const char* fileName) {
    if (background_ != nullptr) background_->forget();
    background_ = TQEditorHelpers::getBitmap(fileName);
    // A missing image gives an editor of size 0: nothing divides by it.
    setRect(0, 0, static_cast<int32_t>(background_->getWidth()),
            static_cast<int32_t>(background_->getHeight()));
}

void TQEditorBase::updateRect() {
    // The bar heights are taken off before setRect adds them back, so repeated calls keep the
    // size: a stored height of 448 with both bars passes 400 and stores 448 again.
    setRect(0, 0, static_cast<int32_t>(rect_.getWidth()),
            static_cast<int32_t>(rect_.getHeight() - (hasToolbar() ? kBarHeight : 0) -
                                 (hasInfoBar() ? kBarHeight : 0)));
    applyScale(true);
}

int32_t TQEditorBase::bitmapScaleFactor() {
    return 2;
}

bool TQEditorBase::drawsAsynchronously() {
    return false;
}

void TQEditorBase::setParameter(int32_t, float) {}

void TQEditorBase::addIdleListener(TQIdleListener* listener) {
    // Null and a listener already present are ignored, so each listener appears once in the list.
    if (listener != nullptr &&
        std::find(idleListeners_.begin(), idleListeners_.end(), listener) == idleListeners_.end())
        idleListeners_.push_back(listener);
}

void TQEditorBase::removeIdleListener(TQIdleListener* listener) {
    // Removes every copy; an absent listener leaves the list unchanged.
    idleListeners_.erase(std::remove(idleListeners_.begin(), idleListeners_.end(), listener),
                         idleListeners_.end());
}

bool TQEditorBase::isEditing(int32_t index) const {
    // Out-of-range indexes report false rather than reading past the flags.
    return index >= 0 && index < parameterCount_ && editFlags_[static_cast<size_t>(index)] != 0;
}

TQMidiInterface* TQEditorBase::midi() {
    // Null when the effect does not also implement the MIDI interface.
    return dynamic_cast<TQMidiInterface*>(effect_);
}
