#pragma once

#include <cstdint>

#include "framework/effect/TQEffectTypes.h"

// Text convention of every interface: `maxLength` counts characters without the terminator and the
// caller's buffer holds maxLength + 1 bytes. Texts are always terminated and cut, never overflowed.

// Threads, noted after each operation of the interfaces: "main", the main (UI) thread, which may
// block (lock, allocate, touch files); "main, no render" only while no render can run (before
// initialisation or after clean-up); "render", the render thread, which never blocks (no lock it
// could wait for, no allocation, no system call, no listener called); "any", either of them, so it
// never blocks.

// The effect's primary interface, in slot order.
class TQEffectInterface {
public:
    virtual ~TQEffectInterface() = default;

    virtual void attachHost(TQHostInterface* host) = 0;              // main, no render; may block
    virtual void detachHost() = 0;                                   // main, no render; may block
    virtual TQEffectRegister* getEffectRegister() = 0;               // main; may block
    virtual TQHostInterface* getHost() = 0;                          // any; never blocks
    virtual TQVersion getVersion() = 0;                              // main; may block
    virtual const char* getVersionString() = 0;                      // main; may block
    virtual void getBundleName(char* buffer, int32_t maxLength) = 0; // main; may block
    virtual void getBundlePath(char* buffer, int32_t maxLength) = 0; // main; may block
    virtual const char* getProductName() = 0;                        // main; may block
    virtual const char* getShortName() = 0;                          // main; may block
    virtual const char* getEffectName() = 0;                         // main; may block
    virtual const char* getVendorName() = 0;                         // main; may block
    virtual const char* getProductString() = 0;                      // main; may block
    virtual int32_t getUniqueID() = 0;                               // main; may block
    virtual int32_t getManufacturerID() = 0;                         // main; may block
    virtual TQProcessCallback getProcessCallback() = 0;              // any; never blocks
    virtual bool isNativeProcessor() = 0;                            // main; may block
    // With a null buffer returns the size needed.
    virtual int32_t saveState(uint8_t* buffer, int32_t size) = 0; // main; may block
    // Returns the bytes consumed (0 when refused).
    virtual int32_t loadState(const uint8_t* data, int32_t size) = 0; // main; may block
    virtual void undo() = 0;                                          // main; may block
    virtual void redo() = 0;                                          // main; may block
    virtual int32_t getNumFactoryPresets() = 0;                       // main; may block
    // Returns the chunk size; writes nothing when a buffer is null or dataSize is too small.
    virtual int32_t getFactoryPreset(int32_t index, char* name, int32_t nameMaxLength, uint8_t* data,
                                     int32_t dataSize) = 0; // main; may block
    // The caller owns the editor.
    virtual TQEditorInterface* createEditor() = 0; // main; may block
    virtual uint16_t getChangeCount() = 0;         // main; may block
    virtual uint16_t bumpChangeCount() = 0;        // any; never blocks
    virtual uint32_t getFeatureFlags() = 0;        // any; never blocks
    virtual int32_t getProductCount() = 0;         // main; may block
    virtual float getSampleRate() = 0;             // any; never blocks
    virtual int32_t getBlockSize() = 0;            // any; never blocks
    virtual void setSampleRateAndBlockSize(int32_t blockSize,
                                           float sampleRate) = 0; // main, no render; may block
    virtual void setMaxBlockSize(const int32_t* size) = 0;        // render; never blocks
    virtual bool isBypassed() = 0;                                // any; never blocks
    virtual void setBypassed(bool on) = 0;                        // main; may block
    virtual int32_t getLatencySamples() = 0;                      // main; may block
    virtual int32_t getNumBanks() = 0;                            // any; never blocks
    virtual int32_t getNumParameters() = 0;                       // any; never blocks
    virtual int32_t getNumOutputParameters() = 0;                 // any; never blocks
    virtual int32_t getNumOutputGroups() = 0;                     // any; never blocks
    // The getReserved... queries keep their slots; each answers a fixed value and nothing asks.
    virtual int32_t getReservedAfterOutputGroups() = 0;                         // any; never blocks
    virtual bool isChannelConfigSupported(int32_t inputs, int32_t outputs) = 0; // main; may block
    virtual bool setChannelConfig(int32_t inputs, int32_t outputs) = 0;         // main, no render; may block
    virtual int32_t getNumInputChannels() = 0;                                  // any; never blocks
    virtual int32_t getNumOutputChannels() = 0;                                 // any; never blocks
    virtual int32_t getNumOutputBuses() = 0;                                    // any; never blocks
    virtual void getOutputBusName(int32_t bus, char* buffer, int32_t maxLength) = 0; // main; may block
    virtual int32_t getCurrentBank() = 0;                                            // any; never blocks
    virtual void selectBank(int32_t bank) = 0;                                       // main; may block
    virtual void copyBankToBuffer() = 0;                                             // main; may block
    virtual void pasteBufferToBank() = 0;                                            // main; may block
    virtual void resetBankToDefaults() = 0;                                          // main; may block
    virtual void handleNotification(int32_t code, int32_t index) = 0;                // any; never blocks
    virtual void blockProcessed() = 0;                                               // any; never blocks
    virtual void transportStarted() = 0;                                             // any; never blocks
    virtual void transportStopped() = 0;                                             // any; never blocks
    virtual float getTempo() = 0;                                                    // any; never blocks
    virtual void setTempo(float bpm) = 0;                                            // any; never blocks
    virtual double getBeatPosition() = 0;                                            // any; never blocks
    virtual void setBeatPosition(double beats) = 0;                                  // any; never blocks
    virtual int32_t getTimeSigNumerator() = 0;                                       // any; never blocks
    virtual int32_t getTimeSigDenominator() = 0;                                     // any; never blocks
    virtual void setTimeSignature(int32_t numerator, int32_t denominator) = 0;       // any; never blocks
    virtual void setHostFlag(bool on) = 0;                                           // main; may block
    virtual bool getHostFlag() = 0;                                                  // any; never blocks
    // A control is touched: kTQNotifyTouchBegin (3) with its index.
    virtual void notifyHost3(int32_t index) = 0; // any; never blocks
    // A control is let go: kTQNotifyTouchEnd (4) with its index.
    virtual void notifyHost4(int32_t index) = 0;                               // any; never blocks
    virtual void beginEdit(int32_t index) = 0;                                 // main; may block
    virtual void endEdit(int32_t index) = 0;                                   // main; may block
    virtual float getParameter(int32_t index) = 0;                             // any; never blocks
    virtual int32_t getParameterID(int32_t index) = 0;                         // main; may block
    virtual int32_t getParameterIndex(int32_t id) = 0;                         // main; may block
    virtual float getParameterDefault(int32_t index) = 0;                      // main; may block
    virtual float getParameterDefaultForBank(int32_t index, int32_t bank) = 0; // main; may block
    virtual uint32_t getParameterFlags(int32_t index) = 0;                     // any; never blocks
    virtual int32_t getParameterSteps(int32_t index) = 0;                      // any; never blocks
    virtual int32_t getCurrentStep(int32_t index) = 0;                         // any; never blocks
    virtual int32_t valueToStep(int32_t index, float value) = 0;               // any; never blocks
    virtual float stepToValue(int32_t index, int32_t step) = 0;                // any; never blocks
    // -1.0 when the text is not recognised.
    virtual float parseParameterText(int32_t index, const char* text) = 0;    // main; may block
    virtual void setParameter(int32_t index, float value, bool fromHost) = 0; // any; never blocks
    virtual void parameterValueChanged(int32_t index) = 0;                    // any; never blocks
    virtual void onReset() = 0;                                               // render; never blocks
    // Before every rendered block: kTQNotifyBlockBegin (16), the words passed through.
    virtual void notifyHost16(int32_t a, int32_t b, int32_t c) = 0; // render; never blocks
    // After every rendered block: kTQNotifyBlockEnd (17), the words passed through.
    virtual void notifyHost17(int32_t a, int32_t b, int32_t c) = 0;                    // render; never blocks
    virtual void getParameterName(int32_t index, char* buffer, int32_t maxLength) = 0; // main; may block
    virtual void getParameterDisplay(int32_t index, char* buffer, int32_t maxLength) = 0; // main; may block
    virtual bool getParameterDisplayForValue(int32_t index, char* buffer, int32_t maxLength,
                                             float value) = 0;                         // main; may block
    virtual void getParameterUnit(int32_t index, char* buffer, int32_t maxLength) = 0; // main; may block
    virtual void getParameterDisplayWithUnit(int32_t index, char* buffer,
                                             int32_t maxLength) = 0; // main; may block
    virtual bool getParameterDisplayWithUnitForValue(int32_t index, char* buffer, int32_t maxLength,
                                                     float value) = 0; // main; may block
    // Entry count of the list for a surface kind; with a null out only the count.
    virtual int32_t getPageTable(int32_t kind, int32_t pageSize, int32_t* out) = 0; // main; may block
    // Bytes written (or needed with a null buffer); 0 when nothing was written.
    virtual int32_t getPageTableXML(char* buffer, int32_t size) = 0;                   // main; may block
    virtual void setParameterUserInt(int32_t index, int32_t value) = 0;                // main; may block
    virtual int32_t getParameterUserInt(int32_t index) = 0;                            // main; may block
    virtual float getOutputValue(int32_t index) = 0;                                   // any; never blocks
    virtual float getOutputValueRaw(int32_t index) = 0;                                // any; never blocks
    virtual int32_t getNumMeters() = 0;                                                // main; may block
    virtual void getOutputName(int32_t index, char* buffer, int32_t maxLength) = 0;    // main; may block
    virtual void getOutputDisplay(int32_t index, char* buffer, int32_t maxLength) = 0; // main; may block
    virtual bool getOutputDisplayForValue(int32_t index, char* buffer, int32_t maxLength,
                                          float value) = 0;                         // main; may block
    virtual void getOutputUnit(int32_t index, char* buffer, int32_t maxLength) = 0; // main; may block
    virtual void getOutputDisplayWithUnit(int32_t index, char* buffer,
                                          int32_t maxLength) = 0; // main; may block
    virtual bool getOutputDisplayWithUnitForValue(int32_t index, char* buffer, int32_t maxLength,
                                                  float value) = 0; // main; may block
    // Meters start again from rest: kTQNotifyResetMeters (11).
    virtual void notifyHost11() = 0; // any; never blocks
    // 0 off, 1 half, 2 full.
    virtual int32_t getLightState(int32_t index) = 0;               // any; never blocks
    virtual void getEmptyText(char* buffer, int32_t maxLength) = 0; // main; may block
    // Lights go out (a reset, a clicked light): kTQNotifyResetLights (12).
    virtual void notifyHost12() = 0;                                           // any; never blocks
    virtual int32_t getReservedAfterLightReset() = 0;                          // any; never blocks
    virtual bool getManualPath(char* buffer, int32_t maxLength) = 0;           // main; may block
    virtual bool getDownloadsURL(char* buffer, int32_t maxLength) = 0;         // main; may block
    virtual bool getProductPageURL(char* buffer, int32_t maxLength) = 0;       // main; may block
    virtual void reset() = 0;                                                  // any; never blocks
    virtual bool canProcess(int32_t frames) = 0;                               // render; never blocks
    virtual int32_t getReservedAfterCanProcess() = 0;                          // any; never blocks
    virtual void process(float** inputs, float** outputs, int32_t frames) = 0; // render; never blocks
    virtual void processAccumulating(float** inputs, float** outputs,
                                     int32_t frames) = 0; // render; never blocks
    virtual void processReplacingHook(float** inputs, float** outputs,
                                      int32_t frames) = 0; // render; never blocks
    virtual void processAccumulatingHook(float** inputs, float** outputs,
                                         int32_t frames) = 0;        // render; never blocks
    virtual void describeDSPResources(TQDSPResourceRecord& out) = 0; // any; never blocks
    virtual void uploadToDSP(TQDSPFloatInterface* dspHost, int32_t code,
                             int32_t index) = 0;                                // field writer; never blocks
    virtual int32_t getReservedAfterDSPUpload() = 0;                            // any; never blocks
    virtual float getReservedFloatQuery() = 0;                                  // any; never blocks
    virtual int32_t getMaxChannelCount() = 0;                                   // main; may block
    virtual int32_t channelLayoutQuery(int32_t kind) = 0;                       // main; may block
    virtual void setParameterLocked(int32_t index, bool on) = 0;                // main; may block
    virtual bool isParameterLocked(int32_t index) = 0;                          // any; never blocks
    virtual int32_t getMidiChannel() = 0;                                       // any; never blocks
    virtual const TQMidiEvent* getLastMidiEvent() = 0;                          // any; never blocks
    virtual void handleMidiEvent(const TQMidiEvent& event) = 0;                 // any; never blocks
    virtual void handleControlChange(int32_t controller, float value) = 0;      // any; never blocks
    virtual void resetControllerMap(int32_t controller) = 0;                    // main; may block
    virtual void setMidiLearn(bool on) = 0;                                     // main; may block
    virtual bool isMidiLearn() = 0;                                             // any; never blocks
    virtual bool assignLearnedParameter(int32_t controller) = 0;                // main; may block
    virtual void requestAllNotesOff() = 0;                                      // any; never blocks
    virtual void allNotesOff() = 0;                                             // any; never blocks
    virtual int32_t getDefaultMappedParameter(int32_t controller) = 0;          // main; may block
    virtual int32_t getMappedParameter(int32_t controller) = 0;                 // any; never blocks
    virtual int32_t findControllerForParameter(int32_t index) = 0;              // main; may block
    virtual int32_t getLearnTarget() = 0;                                       // any; never blocks
    virtual int32_t getReservedAfterLearnTarget() = 0;                          // any; never blocks
    virtual void forwardStateChanged(int32_t a, int32_t b) = 0;                 // main; may block
    virtual bool filterChannelModeMessage(int32_t controller, float value) = 0; // any; never blocks
    virtual TQVersion getFrameworkVersion() = 0;                                // main; may block
    virtual int32_t getMidiChannelMode() = 0;                                   // any; never blocks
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
    virtual TQVersion getFrameworkVersion() = 0;     // main; may block
    virtual int32_t getReservedAfterDSPUpload() = 0; // any; never blocks
    virtual float getReservedFloatQuery() = 0;       // any; never blocks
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
