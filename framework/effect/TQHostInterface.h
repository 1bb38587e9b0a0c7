#pragma once

#include <cstdint>

// The operations by which the effect and its editor reach the host, in slot order.
class TQHostInterface {
public:
    virtual ~TQHostInterface() = default;

    // 1 for Audio Unit; 0 when unknown.
    virtual int32_t GetPlugInFormat() = 0;
    virtual int32_t GetHostCapabilities() = 0;
    // Writes the host's name (at most `length` characters plus the terminator).
    virtual bool GetHostName(char* buffer, int32_t length) = 0;
    // Any output may be null.
    virtual void GetHostVersion(int32_t* major, int32_t* minor, int32_t* fix) = 0;
    // `index` is -1 when the code is not about a parameter; a, b, c pass through.
    virtual void NotifyDsp(int32_t code, int32_t index, int32_t a = 0, int32_t b = 0, int32_t c = 0) = 0;
    virtual void AutomateParameter(int32_t index, float normalisedValue) = 0;
    virtual void BeginEdit(int32_t index) = 0;
    virtual void EndEdit(int32_t index) = 0;
    virtual void BeginTouch(int32_t index) = 0;
    virtual void EndTouch(int32_t index) = 0;
    virtual void ParameterChanged(int32_t index) = 0;
    virtual bool ResizeEditor(int32_t width, int32_t height) = 0;
    // True when the host took the click; the editor handles it otherwise.
    virtual bool ContextClick(double x, double y, int32_t buttons) = 0;
    virtual int32_t GetHostWindowKind() = 0;
    virtual bool OpenManual() = 0;
    virtual bool OpenSupportPage() = 0;
    virtual bool OpenDownloadsPage() = 0;
    virtual bool OpenVendorPage() = 0;
    virtual bool OpenProductPage() = 0;
    virtual void StateChanged(int32_t a, int32_t b) = 0;
};
