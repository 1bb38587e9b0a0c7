/*
 * Implements every TQHostInterface call as a no-op. Queries answer zero or false, notifications
 * are dropped, and GetHostName hands back an empty name. A test's host derives from it and
 * overrides only the calls it must record or answer, so everything else behaves as a host offering
 * nothing.
 */
#pragma once

#include <cstdint>

#include "framework/effect/TQHostInterface.h"

// A host that answers every question with "nothing" and ignores every call: a test's own host
// overrides only what it records or answers.
class StubHost : public TQHostInterface {
public:
    int32_t GetPlugInFormat() override { return 0; }
    int32_t GetHostCapabilities() override { return 0; }
    bool GetHostName(char* buffer, int32_t length) override {
        // Even though it returns false, a non-null buffer is left holding an empty string, so a
        // caller that prints it anyway shows no name.
        if (buffer != nullptr && length >= 0) buffer[0] = 0;
        return false;
    }
    void GetHostVersion(int32_t*, int32_t*, int32_t*) override {}
    void NotifyDsp(int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void AutomateParameter(int32_t, float) override {}
    void BeginEdit(int32_t) override {}
    void EndEdit(int32_t) override {}
    void BeginTouch(int32_t) override {}
    void EndTouch(int32_t) override {}
    void ParameterChanged(int32_t) override {}
    bool ResizeEditor(int32_t, int32_t) override { return false; }
    bool ContextClick(double, double, int32_t) override { return false; }
    int32_t GetHostWindowKind() override { return 0; }
    bool OpenManual() override { return false; }
    bool OpenSupportPage() override { return false; }
    bool OpenDownloadsPage() override { return false; }
    bool OpenVendorPage() override { return false; }
    bool OpenProductPage() override { return false; }
    void StateChanged(int32_t, int32_t) override {}
};
