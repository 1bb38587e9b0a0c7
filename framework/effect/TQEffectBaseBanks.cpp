/*
 * Implements bank switching, copy, paste and reset on the flat bank array, plus undo and redo
 * delegation. Each bank operation tells the host about every parameter it changed, bumps the
 * change counter and sets bankChanged_.
 */
#include "framework/effect/TQEffectBase.h"
#include "framework/effect/TQHostInterface.h"
#include "framework/effect/TQUndoHistory.h"

void TQEffectBase::recordUndoSnapshot() {
    if (undoHistory_) undoHistory_->recordSnapshot();
}

void TQEffectBase::undo() {
    if (undoHistory_) undoHistory_->undo();
}

void TQEffectBase::redo() {
    if (undoHistory_) undoHistory_->redo();
}

void TQEffectBase::selectBank(int32_t bank) {
    // Only the bank index moves. The stored values stay where they are, and each parameter is
    // re-announced so that readers pick up the new row.
    if (bank < 0 || bank >= numBanks_) return;
    currentBank_.exchange(bank);
    for (int32_t i = 0; i < numParameters_; ++i) {
        parameterValueChanged(i);
        if (host_ != nullptr) host_->ParameterChanged(i);
    }
    bumpChangeCount();
    bankChanged_.exchange(1);
}

void TQEffectBase::copyBankToBuffer() {
    const int32_t bank = getCurrentBank();
    for (int32_t i = 0; i < numParameters_; ++i)
        bankSlot(numBanks_, i).exchange(getBankValue(bank, i));
    copyBufferValid_.exchange(1);
}

void TQEffectBase::pasteBufferToBank() {
    recordUndoSnapshot();
    if (!isCopyBufferValid()) return;
    const int32_t bank = getCurrentBank();
    for (int32_t i = 0; i < numParameters_; ++i) {
        // Global parameters are shared across banks, so a paste leaves them untouched.
        if ((getParameterFlags(i) & kTQParameterGlobal) != 0) continue;
        bankSlot(bank, i).exchange(getBankValue(numBanks_, i));
        parameterValueChanged(i);
        if (host_ != nullptr) host_->ParameterChanged(i);
    }
    bumpChangeCount();
    bankChanged_.exchange(1);
}

void TQEffectBase::resetBankToDefaults() {
    recordUndoSnapshot();
    const int32_t bank = getCurrentBank();
    for (int32_t i = 0; i < numParameters_; ++i) {
        if ((getParameterFlags(i) & kTQParameterGlobal) != 0) continue;
        // Goes through setParameter rather than storing the value directly, so that each reset
        // value follows the usual change path.
        setParameter(i, getParameterDefaultForBank(i, bank), false);
    }
    bumpChangeCount();
    bankChanged_.exchange(1);
}
