#pragma once

#include <cstdint>

#include "framework/effect/TQEffectTypes.h"

// Text convention of every interface: `maxLength` counts characters without the terminator and the
// caller's buffer holds maxLength + 1 bytes. Texts are always terminated and cut, never overflowed.

// Threads: each section of an interface states in its banner the thread its operations run on;
// an operation that differs notes its own after it (the smaller interfaces note every operation).
// "main", the main (UI) thread, which may block (lock, allocate, touch files); "main, no render"
// only while no render can run (before initialisation or after clean-up); "render", the render
// thread, which never blocks (no lock it could wait for, no allocation, no system call, no listener
// called); "any", either of them, so it never blocks.

// The effect's primary interface, in slot order (hosts see the slots: add nothing between them).
// The unused...Query operations answer a fixed value that nothing asks for; they keep their slots so
// that the later ones stay where hosts look.
class TQEffectInterface {
public:
    virtual ~TQEffectInterface() = default;

    // ---- Lifecycle and identity (main, may block) ----
    virtual void attachHost(TQHostInterface* host) = 0; // main, no render; may block
    virtual void detachHost() = 0;                      // main, no render; may block
    virtual TQEffectRegister* getEffectRegister() = 0;
    virtual TQHostInterface* getHost() = 0; // any; never blocks
    virtual TQVersion getVersion() = 0;
    virtual const char* getVersionString() = 0;
    virtual void getBundleName(char* buffer, int32_t maxLength) = 0;
    virtual void getBundlePath(char* buffer, int32_t maxLength) = 0;
    virtual const char* getProductName() = 0;
    virtual const char* getShortName() = 0;
    virtual const char* getEffectName() = 0;
    virtual const char* getVendorName() = 0;
    virtual const char* getProductString() = 0;
    virtual int32_t getUniqueID() = 0;
    virtual int32_t getManufacturerID() = 0;
    virtual TQProcessCallback getProcessCallback() = 0; // any; never blocks
    virtual bool isNativeProcessor() = 0;
    // With a null buffer returns the size needed.
    virtual int32_t saveState(uint8_t* buffer, int32_t size) = 0;
    // Returns the bytes consumed (0 when refused).
    virtual int32_t loadState(const uint8_t* data, int32_t size) = 0;
    virtual void undo() = 0;
    virtual void redo() = 0;
    virtual int32_t getNumFactoryPresets() = 0;
    // Returns the chunk size; writes nothing when a buffer is null or dataSize is too small.
    virtual int32_t getFactoryPreset(int32_t index, char* name, int32_t nameMaxLength, uint8_t* data,
                                     int32_t dataSize) = 0;
    // The caller owns the editor.
    virtual TQEditorInterface* createEditor() = 0;
    virtual uint16_t getChangeCount() = 0;
    virtual uint16_t bumpChangeCount() = 0; // any; never blocks
    virtual uint32_t getFeatureFlags() = 0; // any; never blocks
    virtual int32_t getProductCount() = 0;

    // ---- Environment, counts and channels (any, never blocks) ----
    virtual float getSampleRate() = 0;
    virtual int32_t getBlockSize() = 0;
    virtual void setSampleRateAndBlockSize(int32_t blockSize,
                                           float sampleRate) = 0; // main, no render; may block
    virtual void setMaxBlockSize(const int32_t* size) = 0;        // render; never blocks
    virtual bool isBypassed() = 0;
    virtual void setBypassed(bool on) = 0;   // main; may block
    virtual int32_t getLatencySamples() = 0; // main; may block
    virtual int32_t getNumBanks() = 0;
    virtual int32_t getNumParameters() = 0;
    virtual int32_t getNumOutputParameters() = 0;
    virtual int32_t getNumOutputGroups() = 0;
    virtual int32_t unusedCountQuery() = 0;
    virtual bool isChannelConfigSupported(int32_t inputs, int32_t outputs) = 0; // main; may block
    virtual bool setChannelConfig(int32_t inputs, int32_t outputs) = 0;         // main, no render; may block
    virtual int32_t getNumInputChannels() = 0;
    virtual int32_t getNumOutputChannels() = 0;
    virtual int32_t getNumOutputBuses() = 0;
    virtual void getOutputBusName(int32_t bus, char* buffer, int32_t maxLength) = 0; // main; may block

    // ---- Banks (main, may block) ----
    virtual int32_t getCurrentBank() = 0; // any; never blocks
    virtual void selectBank(int32_t bank) = 0;
    virtual void copyBankToBuffer() = 0;
    virtual void pasteBufferToBank() = 0;
    virtual void resetBankToDefaults() = 0;

    // ---- Notifications, transport and touches (any, never blocks) ----
    virtual void handleNotification(int32_t code, int32_t index) = 0;
    virtual void blockProcessed() = 0;
    virtual void transportStarted() = 0;
    virtual void transportStopped() = 0;
    virtual float getTempo() = 0;
    virtual void setTempo(float bpm) = 0;
    virtual double getBeatPosition() = 0;
    virtual void setBeatPosition(double beats) = 0;
    virtual int32_t getTimeSigNumerator() = 0;
    virtual int32_t getTimeSigDenominator() = 0;
    virtual void setTimeSignature(int32_t numerator, int32_t denominator) = 0;
    virtual void setHostFlag(bool on) = 0; // main; may block
    virtual bool getHostFlag() = 0;
    // A control is touched: kTQNotifyTouchBegin (3) with its index.
    virtual void notifyHost3(int32_t index) = 0;
    // A control is let go: kTQNotifyTouchEnd (4) with its index.
    virtual void notifyHost4(int32_t index) = 0;
    virtual void beginEdit(int32_t index) = 0; // main; may block
    virtual void endEdit(int32_t index) = 0;   // main; may block

    // ---- Parameter values (any, never blocks) ----
    virtual float getParameter(int32_t index) = 0;
    virtual int32_t getParameterID(int32_t index) = 0;                         // main; may block
    virtual int32_t getParameterIndex(int32_t id) = 0;                         // main; may block
    virtual float getParameterDefault(int32_t index) = 0;                      // main; may block
    virtual float getParameterDefaultForBank(int32_t index, int32_t bank) = 0; // main; may block
    virtual uint32_t getParameterFlags(int32_t index) = 0;
    virtual int32_t getParameterSteps(int32_t index) = 0;
    virtual int32_t getCurrentStep(int32_t index) = 0;
    virtual int32_t valueToStep(int32_t index, float value) = 0;
    virtual float stepToValue(int32_t index, int32_t step) = 0;
    // -1.0 when the text is not recognised.
    virtual float parseParameterText(int32_t index, const char* text) = 0; // main; may block
    virtual void setParameter(int32_t index, float value, bool fromHost) = 0;
    virtual void parameterValueChanged(int32_t index) = 0;

    // ---- Around each rendered block (render, never blocks) ----
    virtual void onReset() = 0;
    // Before every rendered block: kTQNotifyBlockBegin (16), the words passed through.
    virtual void notifyHost16(int32_t a, int32_t b, int32_t c) = 0;
    // After every rendered block: kTQNotifyBlockEnd (17), the words passed through.
    virtual void notifyHost17(int32_t a, int32_t b, int32_t c) = 0;

    // ---- Parameter texts, page tables, user integers (main, may block) ----
    virtual void getParameterName(int32_t index, char* buffer, int32_t maxLength) = 0;
    virtual void getParameterDisplay(int32_t index, char* buffer, int32_t maxLength) = 0;
    virtual bool getParameterDisplayForValue(int32_t index, char* buffer, int32_t maxLength, float value) = 0;
    virtual void getParameterUnit(int32_t index, char* buffer, int32_t maxLength) = 0;
    virtual void getParameterDisplayWithUnit(int32_t index, char* buffer, int32_t maxLength) = 0;
    virtual bool getParameterDisplayWithUnitForValue(int32_t index, char* buffer, int32_t maxLength,
                                                     float value) = 0;
    // Entry count of the list for a surface kind; with a null out only the count.
    virtual int32_t getPageTable(int32_t kind, int32_t pageSize, int32_t* out) = 0;
    // Bytes written (or needed with a null buffer); 0 when nothing was written.
    virtual int32_t getPageTableXML(char* buffer, int32_t size) = 0;
    virtual void setParameterUserInt(int32_t index, int32_t value) = 0;
    virtual int32_t getParameterUserInt(int32_t index) = 0;

    // ---- Meters and lights (main, may block) ----
    virtual float getOutputValue(int32_t index) = 0;    // any; never blocks
    virtual float getOutputValueRaw(int32_t index) = 0; // any; never blocks
    virtual int32_t getNumMeters() = 0;
    virtual void getOutputName(int32_t index, char* buffer, int32_t maxLength) = 0;
    virtual void getOutputDisplay(int32_t index, char* buffer, int32_t maxLength) = 0;
    virtual bool getOutputDisplayForValue(int32_t index, char* buffer, int32_t maxLength, float value) = 0;
    virtual void getOutputUnit(int32_t index, char* buffer, int32_t maxLength) = 0;
    virtual void getOutputDisplayWithUnit(int32_t index, char* buffer, int32_t maxLength) = 0;
    virtual bool getOutputDisplayWithUnitForValue(int32_t index, char* buffer, int32_t maxLength,
                                                  float value) = 0;
    // Meters start again from rest: kTQNotifyResetMeters (11).
    virtual void notifyHost11() = 0; // any; never blocks
    // 0 off, 1 half, 2 full.
    virtual int32_t getLightState(int32_t index) = 0; // any; never blocks
    virtual void getEmptyText(char* buffer, int32_t maxLength) = 0;
    // Lights go out (a reset, a clicked light): kTQNotifyResetLights (12).
    virtual void notifyHost12() = 0;        // any; never blocks
    virtual int32_t unusedLightQuery() = 0; // any; never blocks

    // ---- Documents and links (main, may block) ----
    virtual bool getManualPath(char* buffer, int32_t maxLength) = 0;
    virtual bool getDownloadsURL(char* buffer, int32_t maxLength) = 0;
    virtual bool getProductPageURL(char* buffer, int32_t maxLength) = 0;

    // ---- Processing (render, never blocks) ----
    virtual void reset() = 0; // any; never blocks
    virtual bool canProcess(int32_t frames) = 0;
    virtual int32_t unusedProcessQuery() = 0; // any; never blocks
    virtual void process(float** inputs, float** outputs, int32_t frames) = 0;
    virtual void processAccumulating(float** inputs, float** outputs, int32_t frames) = 0;
    virtual void processReplacingHook(float** inputs, float** outputs, int32_t frames) = 0;
    virtual void processAccumulatingHook(float** inputs, float** outputs, int32_t frames) = 0;

    // ---- DSP resources (any, never blocks) ----
    virtual void describeDSPResources(TQDSPResourceRecord& out) = 0;
    virtual void uploadToDSP(TQDSPFloatInterface* dspHost, int32_t code,
                             int32_t index) = 0; // field writer; never blocks
    virtual int32_t unusedDSPQuery() = 0;
    virtual float unusedDSPFloatQuery() = 0;

    // ---- Channel layouts and parameter locks (main, may block) ----
    virtual int32_t getMaxChannelCount() = 0;
    virtual int32_t channelLayoutQuery(int32_t kind) = 0;
    virtual void setParameterLocked(int32_t index, bool on) = 0;
    virtual bool isParameterLocked(int32_t index) = 0; // any; never blocks

    // ---- MIDI (any, never blocks) ----
    virtual int32_t getMidiChannel() = 0;
    virtual const TQMidiEvent* getLastMidiEvent() = 0;
    virtual void handleMidiEvent(const TQMidiEvent& event) = 0;
    virtual void handleControlChange(int32_t controller, float value) = 0;
    virtual void resetControllerMap(int32_t controller) = 0; // main; may block
    virtual void setMidiLearn(bool on) = 0;                  // main; may block
    virtual bool isMidiLearn() = 0;
    virtual bool assignLearnedParameter(int32_t controller) = 0; // main; may block
    virtual void requestAllNotesOff() = 0;
    virtual void allNotesOff() = 0;
    virtual int32_t getDefaultMappedParameter(int32_t controller) = 0; // main; may block
    virtual int32_t getMappedParameter(int32_t controller) = 0;
    virtual int32_t findControllerForParameter(int32_t index) = 0; // main; may block
    virtual int32_t getLearnTarget() = 0;
    virtual int32_t unusedMidiQuery() = 0;
    virtual void forwardStateChanged(int32_t a, int32_t b) = 0; // main; may block
    virtual bool filterChannelModeMessage(int32_t controller, float value) = 0;
    virtual TQVersion getFrameworkVersion() = 0; // main; may block
    virtual int32_t getMidiChannelMode() = 0;
    // Acts only after an all-notes-off request; returns whether one was pending.
    virtual bool sendAllNotesOff() = 0;                // render; never blocks
    virtual bool loadMidiMapping(const char* xml) = 0; // main; may block
    // Length of the XML text (without terminator); with a null buffer only the length.
    // Writes at most size bytes, terminator included; 0 when a given buffer is too small, -1 for an empty
    // map.
    virtual int32_t saveMidiMapping(char* buffer, int32_t size) = 0; // main; may block
};

// The MIDI operations, for callers that hold only this interface.
class TQMidiInterface {
public:
    virtual ~TQMidiInterface() = default;
    virtual int32_t getMidiChannel() = 0;                                  // any; never blocks
    virtual int32_t getMidiChannelMode() = 0;                              // any; never blocks
    virtual const TQMidiEvent* getLastMidiEvent() = 0;                     // any; never blocks
    virtual void handleMidiEvent(const TQMidiEvent& event) = 0;            // any; never blocks
    virtual void handleControlChange(int32_t controller, float value) = 0; // any; never blocks
    virtual void resetControllerMap(int32_t controller) = 0;               // main; may block
    virtual void setMidiLearn(bool on) = 0;                                // main; may block
    virtual bool isMidiLearn() = 0;                                        // any; never blocks
    virtual bool assignLearnedParameter(int32_t controller) = 0;           // main; may block
    virtual bool loadMidiMapping(const char* xml) = 0;                     // main; may block
    virtual int32_t saveMidiMapping(char* buffer, int32_t size) = 0;       // main; may block
    virtual void requestAllNotesOff() = 0;                                 // any; never blocks
    virtual void allNotesOff() = 0;                                        // any; never blocks
    virtual bool sendAllNotesOff() = 0;                                    // render; never blocks
    virtual int32_t getDefaultMappedParameter(int32_t controller) = 0;     // main; may block
    virtual int32_t getMappedParameter(int32_t controller) = 0;            // any; never blocks
    virtual int32_t findControllerForParameter(int32_t index) = 0;         // main; may block
};

class TQEffectInterfaceV2 {
public:
    virtual ~TQEffectInterfaceV2() = default;
    virtual TQVersion getFrameworkVersion() = 0; // main; may block
    virtual int32_t unusedDSPQuery() = 0;        // any; never blocks
    virtual float unusedDSPFloatQuery() = 0;     // any; never blocks
};

class TQAAXExtensionInterface {
public:
    virtual ~TQAAXExtensionInterface() = default;
    virtual int32_t getAAXQuery() = 0; // any; never blocks
};

class TQParameterLockExtensionInterface {
public:
    virtual ~TQParameterLockExtensionInterface() = default;
    virtual void setParameterLocked(int32_t index, bool on) = 0; // main; may block
    virtual bool isParameterLocked(int32_t index) = 0;           // any; never blocks
};
