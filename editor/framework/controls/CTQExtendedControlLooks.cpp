// The control's looks: dimmed, and the MIDI-learn colours.
#include "editor/framework/TQEditorTags.h"
#include "editor/framework/controls/CTQExtendedControl.h"
#include "framework/effect/TQEffectInterface.h"
#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/controls/ccontrol.h"

using namespace VSTGUI;

namespace TQEditorHelpers {
namespace {

// Indexed by LearnLook. setLearnLook checks the range before indexing.
const CColor kLearnColours[] = {
    CColor(255, 255, 255, 0),   // normal
    CColor(128, 128, 128, 128), // learning target
    CColor(0, 255, 0, 128),     // assigned
    CColor(0, 96, 255, 128),    // unassigned
};

// The new bitmap is remembered before the old one is forgotten, so putting the same bitmap back in
// its slot cannot free it.
void replace(CBitmap*& slot, CBitmap* bitmap) {
    if (bitmap != nullptr) bitmap->remember();
    if (slot != nullptr) slot->forget();
    slot = bitmap;
}

} // namespace

CBitmap* CTQExtendedControl::lookBitmap() {
    CControl* self = control();
    return self != nullptr ? self->getBackground() : nullptr;
}

void CTQExtendedControl::setLookBitmap(CBitmap* bitmap) {
    if (CControl* self = control()) self->setBackground(bitmap);
}

// Shows what the learn look and the dimming ask for. The control's own bitmap is taken on the
// first change of look and given back once both are normal again.
void CTQExtendedControl::updateLook() {
    CControl* self = control();
    if (self == nullptr) return;
    const bool normal = enabled_ && learnLook_ == kLookNormal;
    if (ownBitmap_ == nullptr) {
        if (normal) return;
        // On the first look that is not normal, the current background is kept as the control's
        // own bitmap.
        replace(ownBitmap_, lookBitmap());
    }
    CBitmap* shown = ownBitmap_;
    if (learnLook_ != kLookNormal) {
        CBitmap* given = learnLook_ == kLookLearning   ? learningBitmap_
                         : learnLook_ == kLookAssigned ? assignedBitmap_
                                                       : unassignedBitmap_;
        // Without a given bitmap for the look, the own bitmap tinted with the learn colour is
        // shown.
        shown = given != nullptr ? given : tintedBitmaps_.tinted(ownBitmap_, learnColour_);
    } else if (!enabled_) {
        shown = dimmedBitmap_;
    }
    // This covers a missing dimmed or tinted bitmap.
    if (shown == nullptr) shown = ownBitmap_;
    if (shown != lookBitmap()) setLookBitmap(shown);
    // The background is restored above before the own reference is dropped.
    if (normal) replace(ownBitmap_, nullptr);
    self->invalid();
}

void CTQExtendedControl::dim(const CColor& tint) {
    // The refresh asks on every tick: a control already dimmed with this tint is left alone,
    // unless its image was decoded again for another scale (the tint is then made again).
    if (ownBitmap_ == nullptr) replace(ownBitmap_, lookBitmap());
    if (!enabled_ && dimTint_ == tint && tintedBitmaps_.tinted(ownBitmap_, tint) == dimmedBitmap_) return;
    enabled_ = false;
    dimTint_ = tint;
    // Points into tintedBitmaps_, which owns it.
    dimmedBitmap_ = tintedBitmaps_.tinted(ownBitmap_, tint);
    updateLook();
    if (CControl* self = control()) self->setDirty();
}

void CTQExtendedControl::undim() {
    // An already enabled control is left alone.
    if (enabled_) return;
    enabled_ = true;
    updateLook();
    if (CControl* self = control()) self->setDirty();
}

void CTQExtendedControl::setLearnBitmaps(CBitmap* assigned, CBitmap* unassigned, CBitmap* learning) {
    replace(assignedBitmap_, assigned);
    replace(unassignedBitmap_, unassigned);
    replace(learningBitmap_, learning);
}

void CTQExtendedControl::setLearnLook(int32_t look) {
    // A look that is out of range or already shown is ignored.
    if (look < kLookNormal || look > kLookUnassigned || look == learnLook_) return;
    learnLook_ = look;
    learnColour_ = kLearnColours[look];
    updateLook();
}

int32_t CTQExtendedControl::learnLook() const {
    return learnLook_;
}

void CTQExtendedControl::setLearnState(bool learnModeOn, bool isTarget) {
    if (!learnModeOn) {
        setLearnLook(kLookNormal);
        // Leaving learn mode re-reads which controller the parameter now has.
        learnAssignmentChanged();
    } else if (isTarget) {
        setLearnLook(kLookLearning);
        if (learnCallback_ != nullptr) learnCallback_->setTarget(control());
    } else if (cachedController_ >= 0) {
        setLearnLook(kLookAssigned);
    } else {
        setLearnLook(kLookUnassigned);
        // Any other negative value is normalised to -1.
        cachedController_ = -1;
    }
}

bool CTQExtendedControl::learnAssignmentChanged() {
    // Stays -1 for a non-parameter control or an effect without the MIDI interface.
    int32_t controller = -1;
    if (isParameterControl())
        if (auto* midi = dynamic_cast<TQMidiInterface*>(effect()))
            controller = midi->findControllerForParameter(tagIndex(control()->getTag()));
    const bool changed = controller != cachedController_;
    cachedController_ = controller;
    return changed;
}

void CTQExtendedControl::showLearnDisplay() {
    learnDisplay_ = true;
    if (CControl* self = control()) self->invalid();
}

void CTQExtendedControl::hideLearnDisplay() {
    learnDisplay_ = false;
    if (CControl* self = control()) self->invalid();
}

bool CTQExtendedControl::hasLearnDisplay() {
    // All three must hold: display on, a controller assigned, and a parameter tag.
    return learnDisplay_ && cachedController_ >= 0 && isParameterControl();
}

} // namespace TQEditorHelpers
