#pragma once

#include <cstdint>

// The operations by which the effect and its editor reach the host, in slot order. The thread note
// after each: see TQEffectInterface.h.
class TQHostInterface {
public:
    virtual ~TQHostInterface() = default;

    // 1 for Audio Unit; 0 when unknown.
    virtual int32_t GetPlugInFormat() = 0;     // main; may block
    virtual int32_t GetHostCapabilities() = 0; // main; may block
    // Writes the host's name (at most `length` characters plus the terminator).
    virtual bool GetHostName(char* buffer, int32_t length) = 0; // main; may block
    // Any output may be null.
    virtual void GetHostVersion(int32_t* major, int32_t* minor, int32_t* fix) = 0; // main; may block
    // `index` is -1 when the code is not about a parameter; a, b, c pass through.
    virtual void NotifyDsp(int32_t code, int32_t index, int32_t a = 0, int32_t b = 0,
                           int32_t c = 0) = 0;                                // any; never blocks
    virtual void AutomateParameter(int32_t index, float normalisedValue) = 0; // any; never blocks
    virtual void BeginEdit(int32_t index) = 0;                                // main; may block
    virtual void EndEdit(int32_t index) = 0;                                  // main; may block
    virtual void BeginTouch(int32_t index) = 0;                               // any; never blocks
    virtual void EndTouch(int32_t index) = 0;                                 // any; never blocks
    virtual void ParameterChanged(int32_t index) = 0;                         // any; never blocks
    virtual bool ResizeEditor(int32_t width, int32_t height) = 0;             // main; may block
    // True when the host took the click; the editor handles it otherwise.
    virtual bool ContextClick(double x, double y, int32_t buttons) = 0; // main; may block
    virtual int32_t GetHostWindowKind() = 0;                            // main; may block
    virtual bool OpenManual() = 0;                                      // main; may block
    virtual bool OpenSupportPage() = 0;                                 // main; may block
    virtual bool OpenDownloadsPage() = 0;                               // main; may block
    virtual bool OpenVendorPage() = 0;                                  // main; may block
    virtual bool OpenProductPage() = 0;                                 // main; may block
    virtual void StateChanged(int32_t a, int32_t b) = 0;                // main; may block
};
