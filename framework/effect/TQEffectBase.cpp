/*
 * Implements the shared part of an effect: parameter values in atomic per-bank slots,
 * per-parameter lock bits, user integers and touch flags, host attachment with its notification
 * sequence, the audio environment, and texts for parameters and read-only values. A parameter's
 * metadata comes from its TQParameterObject when one is set for the index, otherwise from
 * modules_. The first attachHost builds the per-parameter arrays, bank defaults, cached IDs and
 * undo history; until then locking and user integers are no-ops. Environment and parameter changes
 * re-announce the effect or notify the host, and they bump a 16-bit change count.
 */
#include "framework/effect/TQEffectBase.h"

#include <cmath>
#include <cstring>
#include <string>

#include "framework/effect/TQEffectRegister.h"
#include "framework/effect/TQHostInterface.h"
#include "framework/effect/TQText.h"
#include "framework/effect/TQUndoHistory.h"
#include "framework/platform/TQPlatform.h"

namespace {

void copyText(char* buffer, int32_t maxLength, const std::string& text) {
    TQAbbreviate(buffer, text.c_str(), 0, maxLength);
}

void clearText(char* buffer, int32_t maxLength) {
    if (buffer != nullptr && maxLength >= 0) buffer[0] = 0;
}

float sanitise(float value) {
    // NaN becomes 0 and everything else is clamped to [0, 1], the range of every value this file
    // stores in a bank slot.
    if (std::isnan(value)) return 0.0f;
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

} // namespace

TQEffectBase::TQEffectBase(int32_t numParameters, int32_t numBanks)
    : register_(getProcessEffectRegister()), numParameters_(numParameters > 0 ? numParameters : 0),
      numBanks_(numBanks > 0 ? numBanks : 1) {
    // The process-wide effect register is shared; the reference taken here is dropped in the
    // destructor.
    register_->addRef();
    parameterObjects_.resize(static_cast<size_t>(numParameters_));
    // One row of numParameters_ slots per bank plus one more row: 3 banks and 10 parameters give
    // 40 slots. The extra row is bank index numBanks_, which getBankValue and storeBankValue
    // accept but setCurrentBankDirect does not.
    const size_t slots = static_cast<size_t>(numBanks_ + 1) * static_cast<size_t>(numParameters_);
    banks_ = std::make_unique<std::atomic<float>[]>(slots);
    for (size_t i = 0; i < slots; ++i)
        banks_[i].store(0.0f, std::memory_order_relaxed);
    // Every controller map entry starts at -1, the same value attachHost resets the map to.
    for (int32_t& entry : controllerMap_)
        entry = -1;
}

TQEffectBase::~TQEffectBase() {
    // The undo history is destroyed here, before the register reference is released, rather than
    // later with the other members.
    undoHistory_.reset();
    register_->release();
}

// Lifecycle -------------------------------------------------------------------

void TQEffectBase::allocatePerParameterArrays() {
    const size_t n = static_cast<size_t>(numParameters_);
    touched_ = std::make_unique<std::atomic<uint8_t>[]>(n);
    for (size_t i = 0; i < n; ++i)
        touched_[i].exchange(0);
    const size_t words = (n + 63) / 64;
    // At least one lock word is allocated, even with no parameters.
    lockBits_ = std::make_unique<std::atomic<uint64_t>[]>(words > 0 ? words : 1);
    for (size_t i = 0; i < words; ++i)
        lockBits_[i].store(0);
    userInts_ = std::make_unique<std::atomic<int32_t>[]>(n);
    for (size_t i = 0; i < n; ++i)
        userInts_[i].store(0);
    arraysAllocated_ = true;
}

void TQEffectBase::attachHost(TQHostInterface* host) {
    host_ = host;
    // This block runs on the first attachment only; later attachments just re-announce the effect
    // and clear the MIDI learn state.
    if (!arraysAllocated_) {
        allocatePerParameterArrays();
        resetControllerMap(-1);
        // Each bank starts from the sanitised default the effect gives for that bank; the extra
        // row keeps its zeros.
        for (int32_t bank = 0; bank < numBanks_; ++bank)
            for (int32_t i = 0; i < numParameters_; ++i)
                bankSlot(bank, i).exchange(sanitise(getParameterDefaultForBank(i, bank)));
        parameterIDs_.resize(static_cast<size_t>(numParameters_));
        // IDs are cached so that getParameterIndex can map an ID back without calling into
        // parameter objects.
        for (int32_t i = 0; i < numParameters_; ++i)
            parameterIDs_[static_cast<size_t>(i)] = getParameterID(i);
        if ((getFeatureFlags() & kTQFeatureUndo) != 0 && !undoHistory_)
            undoHistory_ = std::make_unique<TQUndoHistory>(this);
        initialised_.exchange(1);
    }
    announceAttach();
    midiLearn_.exchange(0);
}

void TQEffectBase::announceAttach() {
    if (host_ == nullptr) return;
    // The host hears attach, then a change for every parameter, then reset and the two meter and
    // light resets, in this order.
    notify(kTQNotifyAttach, -1);
    for (int32_t i = 0; i < numParameters_; ++i)
        notify(kTQNotifyParameterChanged, i);
    notify(kTQNotifyReset, -1);
    notify(kTQNotifyResetMeters, -1);
    notify(kTQNotifyResetLights, -1);
}

void TQEffectBase::detachHost() {
    // The detach notice goes out while host_ is still set; notify does nothing once host_ is null.
    notify(kTQNotifyDetach, -1);
    host_ = nullptr;
}

void TQEffectBase::reattach() {
    // Holds the host pointer across detachHost, which clears it, so the same host is announced
    // again.
    TQHostInterface* host = host_;
    detachHost();
    host_ = host;
    announceAttach();
}

void TQEffectBase::notify(int32_t code, int32_t index, int32_t a, int32_t b, int32_t c) {
    if (host_ != nullptr) host_->NotifyDsp(code, index, a, b, c);
}

void TQEffectBase::getBundleName(char* buffer, int32_t maxLength) {
    copyText(buffer, maxLength, register_->getBundleName());
}

void TQEffectBase::getBundlePath(char* buffer, int32_t maxLength) {
    copyText(buffer, maxLength, register_->getBundlePath());
}

int32_t TQEffectBase::saveState(uint8_t*, int32_t) {
    return 0;
}

int32_t TQEffectBase::loadState(const uint8_t*, int32_t) {
    return 0;
}

int32_t TQEffectBase::getFactoryPreset(int32_t, char* name, int32_t nameMaxLength, uint8_t*, int32_t) {
    clearText(name, nameMaxLength);
    return 0;
}

uint16_t TQEffectBase::bumpChangeCount() {
    // Wraps from 65535 to 0.
    const uint16_t next = static_cast<uint16_t>(changeCount_.load(std::memory_order_relaxed) + 1);
    changeCount_.store(next, std::memory_order_relaxed);
    return next;
}

// Environment -----------------------------------------------------------------

void TQEffectBase::setSampleRateAndBlockSize(int32_t blockSize, float sampleRate) {
    // An exact match of both values skips the re-announcement. Otherwise the host sees a detach
    // and a fresh attach, even when a non-positive rate or size leaves the stored value as it was.
    if (sampleRate == sampleRate_ && blockSize == blockSize_) return;
    TQHostInterface* host = host_;
    detachHost();
    if (sampleRate > 0.0f) sampleRate_ = sampleRate;
    if (blockSize > 0) {
        blockSize_ = blockSize;
        // maxBlockSize_ follows the block size here, and setMaxBlockSize can also change it on its
        // own.
        maxBlockSize_.store(blockSize, std::memory_order_relaxed);
    }
    host_ = host;
    announceAttach();
    bumpChangeCount();
}

void TQEffectBase::setMaxBlockSize(const int32_t* size) {
    // A missing or non-positive size is ignored.
    if (size != nullptr && *size > 0) maxBlockSize_.store(*size, std::memory_order_relaxed);
}

void TQEffectBase::setBypassed(bool on) {
    bypassed_.exchange(on ? 1 : 0);
    notify(kTQNotifyBypass, -1);
    bumpChangeCount();
}

bool TQEffectBase::isChannelConfigSupported(int32_t inputs, int32_t outputs) {
    // 0 to 8 inputs and 0 to 8 outputs; canProcess further requires at least one output.
    return inputs >= 0 && outputs >= 0 && inputs <= 8 && outputs <= 8;
}

bool TQEffectBase::setChannelConfig(int32_t inputs, int32_t outputs) {
    if (!isChannelConfigSupported(inputs, outputs)) return false;
    // An unchanged layout succeeds without re-announcing the effect.
    if (inputs == numInputs_ && outputs == numOutputs_) return true;
    TQHostInterface* host = host_;
    detachHost();
    numInputs_ = inputs;
    numOutputs_ = outputs;
    host_ = host;
    announceAttach();
    bumpChangeCount();
    return true;
}

void TQEffectBase::getOutputBusName(int32_t bus, char* buffer, int32_t maxLength) {
    static const char* const kCountNames[] = {"Empty",     "Mono",      "Stereo",    "3-Channel", "4-Channel",
                                              "5-Channel", "6-Channel", "7-Channel", "8-Channel"};
    const int32_t channels = numOutputs_;
    // Two outputs give "Stereo Out" on bus 0 and "Stereo Aux 2" on bus 2; negative counts or
    // counts above 8 give "Unknown".
    const char* countName = channels >= 0 && channels <= 8 ? kCountNames[channels] : "Unknown";
    char text[64];
    if (bus == 0)
        formatText(text, sizeof text, "%s Out", countName);
    else
        formatText(text, sizeof text, "%s Aux %d", countName, static_cast<int>(bus));
    TQAbbreviate(buffer, text, 0, maxLength);
}

int32_t TQEffectBase::getMaxChannelCount() {
    return numInputs_ > numOutputs_ ? numInputs_ : numOutputs_;
}

int32_t TQEffectBase::channelLayoutQuery(int32_t kind) {
    const int32_t channels = getMaxChannelCount();
    // Kind 0 answers 1 for zero to two channels and the channel count above that; kind 1 answers 2
    // only for exactly two channels; other kinds answer 0.
    if (kind == 0) return channels < 3 ? 1 : channels;
    if (kind == 1) return channels == 2 ? 2 : 0;
    return 0;
}

// Notifications ----------------------------------------------------------------

void TQEffectBase::handleNotification(int32_t code, int32_t index) {
    modules_.handleNotification(code, index);
}

void TQEffectBase::blockProcessed() {
    notify(kTQNotifyBlockProcessed, -1);
}

void TQEffectBase::transportStarted() {
    notify(kTQNotifyTransportStarted, -1);
    bumpChangeCount();
}

void TQEffectBase::transportStopped() {
    notify(kTQNotifyTransportStopped, -1);
    bumpChangeCount();
}

void TQEffectBase::setTempo(float bpm) {
    // Each transport value is stored first; then the host is notified and the change count moves.
    tempo_.store(bpm, std::memory_order_relaxed);
    notify(kTQNotifyTempo, -1);
    bumpChangeCount();
}

void TQEffectBase::setBeatPosition(double beats) {
    beatPosition_.store(beats, std::memory_order_relaxed);
    notify(kTQNotifyBeatPosition, -1);
    bumpChangeCount();
}

void TQEffectBase::setTimeSignature(int32_t numerator, int32_t denominator) {
    timeSigNumerator_.store(numerator, std::memory_order_relaxed);
    timeSigDenominator_.store(denominator, std::memory_order_relaxed);
    notify(kTQNotifyTimeSignature, -1);
    bumpChangeCount();
}

void TQEffectBase::setHostFlag(bool on) {
    hostFlag_.exchange(on ? 1 : 0);
}

void TQEffectBase::notifyHost16(int32_t a, int32_t b, int32_t c) {
    notify(kTQNotifyBlockBegin, -1, a, b, c);
}

void TQEffectBase::notifyHost17(int32_t a, int32_t b, int32_t c) {
    notify(kTQNotifyBlockEnd, -1, a, b, c);
}

void TQEffectBase::beginEdit(int32_t index) {
    const uint32_t now = millisecondClock();
    // Unsigned subtraction keeps the elapsed time right across a wrap of the millisecond clock.
    const uint32_t elapsed = now - lastTouchTime_;
    // A snapshot is taken when more than a second has passed, another parameter is touched, or the
    // parameter is stepped. Edits of one continuous parameter 300 ms apart therefore share the
    // first snapshot.
    if (elapsed > 1000 || index != getLastTouchedIndex() || (isValidIndex(index) && isStepped(index)))
        recordUndoSnapshot();
    lastTouchedIndex_.store(index, std::memory_order_relaxed);
    lastTouchTime_ = now;
}

void TQEffectBase::endEdit(int32_t) {}

void TQEffectBase::reset() {
    // The effect's own reset runs before the host is told, and the effect counts as initialised
    // afterwards.
    onReset();
    notify(kTQNotifyReset, -1);
    notifyHost11();
    notifyHost12();
    initialised_.exchange(1);
}

bool TQEffectBase::canProcess(int32_t frames) {
    if (!isInitialised()) return false;
    const bool generator = (getFeatureFlags() & kTQFeatureGenerator) != 0;
    // An effect flagged as a generator may run with no inputs, while every other effect needs one
    // to eight; frames may not exceed blockSize_.
    const bool inputsOk = generator ? numInputs_ <= 8 && numInputs_ >= 0 : numInputs_ >= 1 && numInputs_ <= 8;
    const bool outputsOk = numOutputs_ >= 1 && numOutputs_ <= 8;
    return inputsOk && outputsOk && frames <= blockSize_;
}

void TQEffectBase::process(float** inputs, float** outputs, int32_t frames) {
    processReplacingHook(inputs, outputs, frames);
}

void TQEffectBase::processAccumulating(float** inputs, float** outputs, int32_t frames) {
    processAccumulatingHook(inputs, outputs, frames);
}

void TQEffectBase::forwardStateChanged(int32_t a, int32_t b) {
    // Passed on only when isBankChanged reports true and a host is attached.
    if (isBankChanged() && host_ != nullptr) host_->StateChanged(a, b);
}

// Parameters ---------------------------------------------------------------------

TQParameterObject* TQEffectBase::objectAt(int32_t index) const {
    // Null for an invalid index or an index with no object set, so callers fall back to modules_.
    return isValidIndex(index) ? parameterObjects_[static_cast<size_t>(index)].get() : nullptr;
}

void TQEffectBase::setParameterObject(int32_t index, std::unique_ptr<TQParameterObject> object) {
    if (isValidIndex(index)) parameterObjects_[static_cast<size_t>(index)] = std::move(object);
}

float TQEffectBase::getBankValue(int32_t bank, int32_t index) const {
    // The bank may be numBanks_, the extra row; out-of-range requests read as 0.
    if (!isValidIndex(index) || bank < 0 || bank > numBanks_) return 0.0f;
    return banks_[static_cast<size_t>(bank) * static_cast<size_t>(numParameters_) +
                  static_cast<size_t>(index)]
        .load(std::memory_order_relaxed);
}

void TQEffectBase::storeBankValue(int32_t bank, int32_t index, float value) {
    if (!isValidIndex(index) || bank < 0 || bank > numBanks_) return;
    bankSlot(bank, index).exchange(sanitise(value));
}

void TQEffectBase::setCurrentBankDirect(int32_t bank) {
    if (bank >= 0 && bank < numBanks_) currentBank_.exchange(bank);
}

float TQEffectBase::getParameter(int32_t index) {
    if (!isValidIndex(index)) return 0.0f;
    // Global parameters always live in bank 0, whatever the current bank.
    const int32_t bank = (getParameterFlags(index) & kTQParameterGlobal) != 0 ? 0 : getCurrentBank();
    return bankSlot(bank, index).load(std::memory_order_relaxed);
}

int32_t TQEffectBase::getParameterID(int32_t index) {
    if (TQParameterObject* object = objectAt(index)) return object->getID();
    return index;
}

int32_t TQEffectBase::getParameterIndex(int32_t id) {
    // Any ID from 0 to 0xFFFF is taken as the index itself, without checking the cache or the
    // parameter count. Larger or negative IDs are looked up in the cached IDs, giving -1 when
    // absent.
    if (id >= 0 && id < 0x10000) return id;
    for (size_t i = 0; i < parameterIDs_.size(); ++i)
        if (parameterIDs_[i] == id) return static_cast<int32_t>(i);
    return -1;
}

float TQEffectBase::getParameterDefault(int32_t index) {
    if (TQParameterObject* object = objectAt(index)) return object->getDefault();
    return modules_.getParameterDefault(index);
}

float TQEffectBase::getParameterDefaultForBank(int32_t index, int32_t) {
    return getParameterDefault(index);
}

uint32_t TQEffectBase::getParameterFlags(int32_t index) {
    if (TQParameterObject* object = objectAt(index)) return object->getFlags();
    return modules_.getParameterFlags(index);
}

int32_t TQEffectBase::getParameterSteps(int32_t index) {
    if (TQParameterObject* object = objectAt(index)) return object->getSteps();
    return modules_.getParameterSteps(index);
}

int32_t TQEffectBase::getCurrentStep(int32_t index) {
    return valueToStep(index, getParameter(index));
}

int32_t TQEffectBase::valueToStep(int32_t index, float value) {
    const int32_t steps = getParameterSteps(index);
    if (steps < 2 || std::isnan(value)) return 0;
    // Rounds to the nearest step: with 5 steps, 0.6 gives floor(4 * 0.6 + 0.5) = 2; results are
    // held to [0, steps - 1].
    const double scaled = std::floor(static_cast<double>(steps - 1) * static_cast<double>(value) + 0.5);
    if (scaled <= 0.0) return 0;
    if (scaled >= static_cast<double>(steps - 1)) return steps - 1;
    return static_cast<int32_t>(scaled);
}

float TQEffectBase::stepToValue(int32_t index, int32_t step) {
    const int32_t steps = getParameterSteps(index);
    if (steps < 2 || step < 0 || step > steps - 1) return 0.0f;
    // Step 2 of 5 gives 2 / 4 = 0.5.
    return sanitise(static_cast<float>(step) / static_cast<float>(steps - 1));
}

float TQEffectBase::parseParameterText(int32_t index, const char* text) {
    return modules_.parseParameterText(index, text);
}

void TQEffectBase::setParameter(int32_t index, float value, bool fromHost) {
    // A locked parameter ignores the call entirely, so the host is not told and the change count
    // stays.
    if (isParameterLocked(index)) return;
    if (isValidIndex(index)) {
        const bool stepped = isStepped(index);
        // A stepped value is snapped to its nearest step before being stored.
        if (stepped) value = stepToValue(index, valueToStep(index, value));
        value = sanitise(value);
        const int32_t bank = (getParameterFlags(index) & kTQParameterGlobal) != 0 ? 0 : getCurrentBank();
        std::atomic<float>& slot = bankSlot(bank, index);
        const float stored = slot.load(std::memory_order_relaxed);
        // Stepped parameters compare by step, so a value that rounds to the stored step counts as
        // unchanged.
        const bool changed =
            stepped ? valueToStep(index, stored) != valueToStep(index, value) : stored != value;
        if (changed) {
            slot.exchange(value);
            parameterValueChanged(index);
        }
    }
    // The host hears of the call and the change count moves even when the value was unchanged or
    // the index invalid. The modules then get the value, snapped and clamped when the index was
    // valid.
    if (host_ != nullptr) host_->ParameterChanged(index);
    bumpChangeCount();
    if (modules_.hasModules() && modules_.ownsParameter(index))
        modules_.parameterChanged(index, fromHost, value);
}

void TQEffectBase::parameterValueChanged(int32_t index) {
    notify(kTQNotifyParameterChanged, index);
}

void TQEffectBase::getParameterName(int32_t index, char* buffer, int32_t maxLength) {
    // Cleared first, so a source that writes nothing leaves an empty string.
    clearText(buffer, maxLength);
    if (TQParameterObject* object = objectAt(index)) return object->getName(buffer, maxLength);
    modules_.getParameterName(index, buffer, maxLength);
}

void TQEffectBase::getParameterDisplay(int32_t index, char* buffer, int32_t maxLength) {
    if (!getParameterDisplayForValue(index, buffer, maxLength, getParameter(index)))
        clearText(buffer, maxLength);
}

bool TQEffectBase::getParameterDisplayForValue(int32_t index, char* buffer, int32_t maxLength, float value) {
    if (TQParameterObject* object = objectAt(index))
        return object->getDisplayForValue(buffer, maxLength, value);
    return modules_.getParameterDisplayForValue(index, buffer, maxLength, value);
}

void TQEffectBase::getParameterUnit(int32_t index, char* buffer, int32_t maxLength) {
    clearText(buffer, maxLength);
    if (TQParameterObject* object = objectAt(index)) return object->getUnit(buffer, maxLength);
    modules_.getParameterUnit(index, buffer, maxLength);
}

namespace {

// Appends " unit" only when it fits whole; the display text stays alone otherwise.
void appendUnit(char* buffer, int32_t maxLength, const char* unit) {
    const int32_t displayLength = static_cast<int32_t>(std::strlen(buffer));
    const int32_t unitLength = static_cast<int32_t>(std::strlen(unit));
    // "12.5" with "dB" and maxLength 8 gives 8 - 4 - 1 = 3 >= 2 and becomes "12.5 dB"; "kHz" with
    // maxLength 7 gives 2 < 3 and leaves "12.5".
    if (unitLength == 0 || maxLength - displayLength - 1 < unitLength) return;
    buffer[displayLength] = ' ';
    std::memcpy(buffer + displayLength + 1, unit, static_cast<size_t>(unitLength) + 1);
}

} // namespace

void TQEffectBase::getParameterDisplayWithUnit(int32_t index, char* buffer, int32_t maxLength) {
    getParameterDisplayWithUnitForValue(index, buffer, maxLength, getParameter(index));
}

bool TQEffectBase::getParameterDisplayWithUnitForValue(int32_t index, char* buffer, int32_t maxLength,
                                                       float value) {
    // A null buffer or a negative length fails; any other call returns true, even when the display
    // is empty.
    if (buffer == nullptr || maxLength < 0) return false;
    if (!getParameterDisplayForValue(index, buffer, maxLength, value)) clearText(buffer, maxLength);
    char unit[8];
    // The unit is read into an 8-byte buffer, capped at 7 characters.
    getParameterUnit(index, unit, 7);
    appendUnit(buffer, maxLength, unit);
    return true;
}

void TQEffectBase::setParameterUserInt(int32_t index, int32_t value) {
    // Ignored until attachHost has allocated the arrays.
    if (isValidIndex(index) && userInts_) userInts_[static_cast<size_t>(index)].store(value);
}

int32_t TQEffectBase::getParameterUserInt(int32_t index) {
    return isValidIndex(index) && userInts_ ? userInts_[static_cast<size_t>(index)].load() : 0;
}

void TQEffectBase::setParameterLocked(int32_t index, bool on) {
    if (!isValidIndex(index) || !lockBits_) return;
    // Index 70 uses bit 6 of word 1; the atomic or and and leave the other parameters' bits in
    // that word as they are.
    const uint64_t bit = uint64_t{1} << (index % 64);
    std::atomic<uint64_t>& word = lockBits_[static_cast<size_t>(index / 64)];
    if (on)
        word.fetch_or(bit);
    else
        word.fetch_and(~bit);
}

bool TQEffectBase::isParameterLocked(int32_t index) {
    if (!isValidIndex(index) || !lockBits_) return false;
    return (lockBits_[static_cast<size_t>(index / 64)].load(std::memory_order_relaxed) >> (index % 64) &
            1u) != 0;
}

// Read-only values ---------------------------------------------------------------

void TQEffectBase::getOutputName(int32_t, char* buffer, int32_t maxLength) {
    clearText(buffer, maxLength);
}

void TQEffectBase::getOutputDisplay(int32_t index, char* buffer, int32_t maxLength) {
    // With the base getOutputDisplayForValue, which answers false, this leaves an empty string.
    if (!getOutputDisplayForValue(index, buffer, maxLength, getOutputValue(index)))
        clearText(buffer, maxLength);
}

bool TQEffectBase::getOutputDisplayForValue(int32_t, char*, int32_t, float) {
    return false;
}

void TQEffectBase::getOutputUnit(int32_t, char* buffer, int32_t maxLength) {
    clearText(buffer, maxLength);
}

void TQEffectBase::getOutputDisplayWithUnit(int32_t index, char* buffer, int32_t maxLength) {
    getOutputDisplayWithUnitForValue(index, buffer, maxLength, getOutputValue(index));
}

bool TQEffectBase::getOutputDisplayWithUnitForValue(int32_t index, char* buffer, int32_t maxLength,
                                                    float value) {
    if (buffer == nullptr || maxLength < 0) return false;
    if (!getOutputDisplayForValue(index, buffer, maxLength, value)) clearText(buffer, maxLength);
    char unit[8];
    getOutputUnit(index, unit, 7);
    appendUnit(buffer, maxLength, unit);
    return true;
}

void TQEffectBase::getEmptyText(char* buffer, int32_t maxLength) {
    clearText(buffer, maxLength);
}

bool TQEffectBase::getManualPath(char* buffer, int32_t maxLength) {
    // The base offers no manual; the buffer is emptied, and the false answer makes
    // TQDefaultHostInterface open nothing.
    clearText(buffer, maxLength);
    return false;
}

bool TQEffectBase::getDownloadsURL(char* buffer, int32_t maxLength) {
    clearText(buffer, maxLength);
    return false;
}

bool TQEffectBase::getProductPageURL(char* buffer, int32_t maxLength) {
    clearText(buffer, maxLength);
    return false;
}
