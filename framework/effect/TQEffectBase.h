/*
 * Declares the effect core that a host drives through the interfaces it inherits. Parameter values
 * live in one flat array of atomic floats with one row per bank, plus a final row that serves as
 * the copy buffer, and currentBank_ picks the working row. Changes go back out through the
 * attached host and through notify. The bank operations each bump a 16-bit change counter and
 * raise bankChanged_. MIDI control changes reach parameters through a 128-entry controller map,
 * and learn mode binds that map to the last touched parameter. Many identity, meter and DSP
 * queries return fixed defaults unless overridden.
 */
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/effect/TQEffectInterface.h"
#include "framework/effect/TQMidiEvent.h"
#include "framework/effect/TQModule.h"
#include "framework/effect/TQParameterObject.h"

// Only forward-declared: undoHistory_ holds it in a unique_ptr, which needs the complete type
// wherever the destructor is defined, so the destructor below is declared rather than defined
// inline.
class TQUndoHistory;

// The framework's format-neutral effect: parameters in banks, lifecycle, notifications, MIDI map.
// Holds no lock: values, flags and bank entries are single words written with atomic exchanges.
class TQEffectBase : public TQEffectInterface,
                     public TQMidiInterface,
                     public TQEffectInterfaceV2,
                     public TQAAXExtensionInterface,
                     public TQParameterLockExtensionInterface {
public:
    // One map entry per MIDI controller number, 0 to 127; handleControlChange ignores numbers
    // outside that range.
    static constexpr int32_t kNumControllers = 128;
    // A full map of every controller is a few kilobytes; a longer text is refused unread.
    static constexpr size_t kMaxMidiMappingLength = 1024 * 1024;

    // Both counts are stored in const members, so the bank array layout and the per-parameter
    // arrays never change size after construction.
    TQEffectBase(int32_t numParameters, int32_t numBanks);
    ~TQEffectBase() override;
    // Copying is disabled: the object owns its arrays through unique_ptr and holds atomics, which
    // cannot be copied anyway.
    TQEffectBase(const TQEffectBase&) = delete;
    TQEffectBase& operator=(const TQEffectBase&) = delete;

    // Lifecycle and identity
    void attachHost(TQHostInterface* host) override;
    void detachHost() override;
    TQEffectRegister* getEffectRegister() override { return register_; }
    TQHostInterface* getHost() override { return host_; }
    // Identity, version and preset queries return zero, empty strings or nullptr here; derived
    // effects override the ones they need.
    TQVersion getVersion() override { return {0, 0, 0}; }
    const char* getVersionString() override { return ""; }
    void getBundleName(char* buffer, int32_t maxLength) override;
    void getBundlePath(char* buffer, int32_t maxLength) override;
    const char* getProductName() override { return ""; }
    const char* getShortName() override { return ""; }
    const char* getEffectName() override { return ""; }
    const char* getVendorName() override { return ""; }
    const char* getProductString() override { return ""; }
    int32_t getUniqueID() override { return 0; }
    int32_t getManufacturerID() override { return 0; }
    TQProcessCallback getProcessCallback() override { return nullptr; }
    bool isNativeProcessor() override { return true; }
    int32_t saveState(uint8_t* buffer, int32_t size) override;
    int32_t loadState(const uint8_t* data, int32_t size) override;
    void undo() override;
    void redo() override;
    int32_t getNumFactoryPresets() override { return 0; }
    int32_t getFactoryPreset(int32_t index, char* name, int32_t nameMaxLength, uint8_t* data,
                             int32_t dataSize) override;
    TQEditorInterface* createEditor() override { return nullptr; }
    // Relaxed load: readers only need to see that the count moved, not any ordering with other
    // fields. Being 16-bit, the count wraps after 65535.
    uint16_t getChangeCount() override { return changeCount_.load(std::memory_order_relaxed); }
    uint16_t bumpChangeCount() override;
    uint32_t getFeatureFlags() override { return 0; }
    int32_t getProductCount() override { return 0; }

    // Environment
    float getSampleRate() override { return sampleRate_; }
    int32_t getBlockSize() override { return blockSize_; }
    // Atomic, unlike blockSize_, because the render call writes it while other threads may read
    // it.
    int32_t getMaxBlockSize() const { return maxBlockSize_.load(std::memory_order_relaxed); }
    void setSampleRateAndBlockSize(int32_t blockSize, float sampleRate) override;
    void setMaxBlockSize(const int32_t* size) override;
    // The flag is a byte so that a single atomic exchange sets it; any nonzero value reads as
    // bypassed.
    bool isBypassed() override { return bypassed_.load(std::memory_order_relaxed) != 0; }
    void setBypassed(bool on) override;
    int32_t getLatencySamples() override { return 0; }
    int32_t getNumBanks() override { return numBanks_; }
    int32_t getNumParameters() override { return numParameters_; }
    int32_t getNumOutputParameters() override { return 2; }
    int32_t getNumOutputGroups() override { return 1; }
    int32_t unusedCountQuery() override { return 0; }
    bool isChannelConfigSupported(int32_t inputs, int32_t outputs) override;
    bool setChannelConfig(int32_t inputs, int32_t outputs) override;
    int32_t getNumInputChannels() override { return numInputs_; }
    int32_t getNumOutputChannels() override { return numOutputs_; }
    int32_t getNumOutputBuses() override { return 1; }
    void getOutputBusName(int32_t bus, char* buffer, int32_t maxLength) override;

    // Banks
    int32_t getCurrentBank() override { return currentBank_.load(std::memory_order_relaxed); }
    void selectBank(int32_t bank) override;
    void copyBankToBuffer() override;
    void pasteBufferToBank() override;
    void resetBankToDefaults() override;

    // Notifications
    void handleNotification(int32_t code, int32_t index) override;
    void blockProcessed() override;
    void transportStarted() override;
    void transportStopped() override;
    float getTempo() override { return tempo_.load(std::memory_order_relaxed); }
    void setTempo(float bpm) override;
    double getBeatPosition() override { return beatPosition_.load(std::memory_order_relaxed); }
    void setBeatPosition(double beats) override;
    int32_t getTimeSigNumerator() override { return timeSigNumerator_.load(std::memory_order_relaxed); }
    int32_t getTimeSigDenominator() override { return timeSigDenominator_.load(std::memory_order_relaxed); }
    void setTimeSignature(int32_t numerator, int32_t denominator) override;
    void setHostFlag(bool on) override;
    bool getHostFlag() override { return hostFlag_.load(std::memory_order_relaxed) != 0; }
    // Touch begin and end are forwarded as notifications that carry the parameter index.
    void notifyHost3(int32_t index) override { notify(kTQNotifyTouchBegin, index); }
    void notifyHost4(int32_t index) override { notify(kTQNotifyTouchEnd, index); }
    void beginEdit(int32_t index) override;
    void endEdit(int32_t index) override;

    // Parameters
    float getParameter(int32_t index) override;
    int32_t getParameterID(int32_t index) override;
    int32_t getParameterIndex(int32_t id) override;
    float getParameterDefault(int32_t index) override;
    float getParameterDefaultForBank(int32_t index, int32_t bank) override;
    uint32_t getParameterFlags(int32_t index) override;
    int32_t getParameterSteps(int32_t index) override;
    int32_t getCurrentStep(int32_t index) override;
    int32_t valueToStep(int32_t index, float value) override;
    float stepToValue(int32_t index, int32_t step) override;
    float parseParameterText(int32_t index, const char* text) override;
    void setParameter(int32_t index, float value, bool fromHost) override;
    void parameterValueChanged(int32_t index) override;
    void onReset() override {}
    void notifyHost16(int32_t a, int32_t b, int32_t c) override;
    void notifyHost17(int32_t a, int32_t b, int32_t c) override;
    void getParameterName(int32_t index, char* buffer, int32_t maxLength) override;
    void getParameterDisplay(int32_t index, char* buffer, int32_t maxLength) override;
    bool getParameterDisplayForValue(int32_t index, char* buffer, int32_t maxLength, float value) override;
    void getParameterUnit(int32_t index, char* buffer, int32_t maxLength) override;
    void getParameterDisplayWithUnit(int32_t index, char* buffer, int32_t maxLength) override;
    bool getParameterDisplayWithUnitForValue(int32_t index, char* buffer, int32_t maxLength,
                                             float value) override;
    int32_t getPageTable(int32_t, int32_t, int32_t*) override { return 0; }
    int32_t getPageTableXML(char*, int32_t) override { return 0; }
    void setParameterUserInt(int32_t index, int32_t value) override;
    int32_t getParameterUserInt(int32_t index) override;

    // Read-only values (meters)
    float getOutputValue(int32_t) override { return 0.0f; }
    float getOutputValueRaw(int32_t) override { return 0.0f; }
    int32_t getNumMeters() override { return 0; }
    void getOutputName(int32_t index, char* buffer, int32_t maxLength) override;
    void getOutputDisplay(int32_t index, char* buffer, int32_t maxLength) override;
    bool getOutputDisplayForValue(int32_t index, char* buffer, int32_t maxLength, float value) override;
    void getOutputUnit(int32_t index, char* buffer, int32_t maxLength) override;
    void getOutputDisplayWithUnit(int32_t index, char* buffer, int32_t maxLength) override;
    bool getOutputDisplayWithUnitForValue(int32_t index, char* buffer, int32_t maxLength,
                                          float value) override;
    // Index -1 marks a notification that applies to no single parameter; the meter and light
    // resets use it.
    void notifyHost11() override { notify(kTQNotifyResetMeters, -1); }
    int32_t getLightState(int32_t) override { return 0; }
    void getEmptyText(char* buffer, int32_t maxLength) override;
    void notifyHost12() override { notify(kTQNotifyResetLights, -1); }
    int32_t unusedLightQuery() override { return 0; }
    bool getManualPath(char* buffer, int32_t maxLength) override;
    bool getDownloadsURL(char* buffer, int32_t maxLength) override;
    bool getProductPageURL(char* buffer, int32_t maxLength) override;

    // Processing
    void reset() override;
    bool canProcess(int32_t frames) override;
    int32_t unusedProcessQuery() override { return -1; }
    void process(float** inputs, float** outputs, int32_t frames) override;
    void processAccumulating(float** inputs, float** outputs, int32_t frames) override;
    void processReplacingHook(float**, float**, int32_t) override {}
    void processAccumulatingHook(float**, float**, int32_t) override {}
    void describeDSPResources(TQDSPResourceRecord&) override {}
    void uploadToDSP(TQDSPFloatInterface*, int32_t, int32_t) override {}
    int32_t unusedDSPQuery() override { return 0; }
    float unusedDSPFloatQuery() override { return 15.0f; }
    int32_t getMaxChannelCount() override;
    int32_t channelLayoutQuery(int32_t kind) override;
    void setParameterLocked(int32_t index, bool on) override;
    bool isParameterLocked(int32_t index) override;
    int32_t getAAXQuery() override { return 0; }

    // MIDI
    int32_t getMidiChannel() override { return 0; }
    const TQMidiEvent* getLastMidiEvent() override { return &lastMidiEvent_; }
    void handleMidiEvent(const TQMidiEvent& event) override;
    void handleControlChange(int32_t controller, float value) override;
    void resetControllerMap(int32_t controller) override;
    void setMidiLearn(bool on) override;
    bool isMidiLearn() override { return midiLearn_.load(std::memory_order_relaxed) != 0; }
    bool assignLearnedParameter(int32_t controller) override;
    void requestAllNotesOff() override;
    // Only raises the request flag; the note-offs themselves are produced later, by
    // sendAllNotesOff.
    void allNotesOff() override { requestAllNotesOff(); }
    int32_t getDefaultMappedParameter(int32_t) override { return -1; }
    int32_t getMappedParameter(int32_t controller) override;
    int32_t findControllerForParameter(int32_t index) override;
    // The learn target is the last parameter touched, or -1 when none has been touched since learn
    // mode was switched on.
    int32_t getLearnTarget() override { return lastTouchedIndex_.load(std::memory_order_relaxed); }
    int32_t unusedMidiQuery() override { return 0; }
    void forwardStateChanged(int32_t a, int32_t b) override;
    bool filterChannelModeMessage(int32_t controller, float value) override;
    TQVersion getFrameworkVersion() override { return {0, 0, 0}; }
    // Mode 1 makes sendAllNotesOff cover all 16 channels; mode 0 would limit it to
    // getMidiChannel().
    int32_t getMidiChannelMode() override { return 1; }
    bool sendAllNotesOff() override;
    bool loadMidiMapping(const char* xml) override;
    int32_t saveMidiMapping(char* buffer, int32_t size) override;

    // Framework-side access (not part of the host-facing interface)
    bool isInitialised() const { return initialised_.load(std::memory_order_relaxed) != 0; }
    bool isBankChanged() const { return bankChanged_.load(std::memory_order_relaxed) != 0; }
    bool isCopyBufferValid() const { return copyBufferValid_.load(std::memory_order_relaxed) != 0; }
    TQUndoHistory* getUndoHistory() { return undoHistory_.get(); }
    TQModuleDispatcher& getModuleDispatcher() { return modules_; }
    // Valid indices run from 0 to numParameters_ - 1, so the -1 sentinel used by the controller
    // map and the learn target always fails this check.
    bool isValidIndex(int32_t index) const { return index >= 0 && index < numParameters_; }
    int32_t getLastTouchedIndex() const { return lastTouchedIndex_.load(std::memory_order_relaxed); }
    // The value stored for index in a bank (0 to numBanks; numBanks is the copy buffer).
    float getBankValue(int32_t bank, int32_t index) const;
    // Stores without notification; state loading and presets use it.
    void storeBankValue(int32_t bank, int32_t index, float value);
    void setCurrentBankDirect(int32_t bank);
    // Records an undo snapshot when an undo history exists.
    void recordUndoSnapshot();
    // Replaces the parameter object at index (owned); only for frameworks that describe parameters that way.
    void setParameterObject(int32_t index, std::unique_ptr<TQParameterObject> object);

protected:
    // NotifyDsp on the attached host, if any.
    void notify(int32_t code, int32_t index, int32_t a = 0, int32_t b = 0, int32_t c = 0);
    // Sets a parameter the way a MIDI controller does: through the host, bracketed by touch.
    void automateFromController(int32_t index, float value);
    // Raw access to the kNumControllers entries; the code shown reads and writes them only through
    // TQControllerMapEntry. An entry holds a parameter index, or -1 for unmapped.
    int32_t* controllerMap() { return controllerMap_; }
    // Lets subclasses read or clear the pending request that requestAllNotesOff sets and
    // sendAllNotesOff consumes.
    std::atomic<uint8_t>& allNotesOffRequest() { return allNotesOffRequested_; }

private:
    void allocatePerParameterArrays();
    void announceAttach();
    void reattach();
    // A parameter counts as stepped once it reports two or more steps.
    bool isStepped(int32_t index) { return getParameterSteps(index) >= 2; }
    // Row-major layout with one row of numParameters_ values per bank. For example, with 10
    // parameters, bank 2 index 3 is slot 23. There is no bounds check, so bank must be 0 to
    // numBanks_ and index must be valid.
    std::atomic<float>& bankSlot(int32_t bank, int32_t index) {
        return banks_[bank * numParameters_ + index];
    }
    TQParameterObject* objectAt(int32_t index) const;

    // Null while no host is attached; every host call in the shown code checks for that first.
    TQHostInterface* host_ = nullptr;
    TQEffectRegister* register_ = nullptr;
    TQModuleDispatcher modules_;
    std::vector<std::unique_ptr<TQParameterObject>> parameterObjects_;

    // Fixed at construction; bankSlot's arithmetic depends on numParameters_ never changing.
    const int32_t numParameters_;
    const int32_t numBanks_;
    int32_t numInputs_ = 0;
    int32_t numOutputs_ = 0;
    // Defaults that hold until setSampleRateAndBlockSize is called.
    float sampleRate_ = 44100.0f;
    int32_t blockSize_ = 2048;
    // Set by the render call before every block.
    std::atomic<int32_t> maxBlockSize_{2048};
    std::atomic<uint16_t> changeCount_{0};

    // Holds (numBanks_ + 1) rows as used by bankSlot. Row numBanks_ is the copy buffer, which
    // copyBankToBuffer fills and pasteBufferToBank reads.
    std::unique_ptr<std::atomic<float>[]> banks_;
    // selectBank keeps this in the range 0 to numBanks_ - 1 and ignores out-of-range requests.
    std::atomic<int32_t> currentBank_{0};

    std::vector<int32_t> parameterIDs_;
    std::unique_ptr<std::atomic<uint64_t>[]> lockBits_;
    std::unique_ptr<std::atomic<int32_t>[]> userInts_;
    std::unique_ptr<std::atomic<uint8_t>[]> touched_;
    // Records whether allocatePerParameterArrays has already run, so the arrays are not allocated
    // twice.
    bool arraysAllocated_ = false;

    // Each flag is 0 or 1 and is written by an atomic exchange. bankChanged_ is raised by each
    // bank operation.
    std::atomic<uint8_t> bankChanged_{0};
    std::atomic<uint8_t> copyBufferValid_{0};
    std::atomic<uint8_t> bypassed_{0};
    std::atomic<uint8_t> hostFlag_{0};
    std::atomic<uint8_t> initialised_{0};

    // Host time, set from the render thread and from the main thread's timer.
    std::atomic<float> tempo_{0.0f};
    std::atomic<double> beatPosition_{0.0};
    std::atomic<int32_t> timeSigNumerator_{0};
    std::atomic<int32_t> timeSigDenominator_{0};

    // Not atomic: each handleMidiEvent overwrites it whole, and getLastMidiEvent hands out a
    // pointer into it rather than a copy.
    TQMidiEvent lastMidiEvent_{};
    std::unique_ptr<TQUndoHistory> undoHistory_;
    // Also the MIDI learn target, read on the render thread.
    std::atomic<int32_t> lastTouchedIndex_{-1};
    uint32_t lastTouchTime_ = 0;

    // Switching learn on in setMidiLearn also clears lastTouchedIndex_, so nothing is learnt until
    // a parameter is touched again.
    std::atomic<uint8_t> midiLearn_{0};
    int32_t controllerMap_[kNumControllers];
    // Raised by requestAllNotesOff from any caller, and exchanged back to 0 by sendAllNotesOff
    // after the note-offs have gone out.
    std::atomic<uint8_t> allNotesOffRequested_{0};
};
