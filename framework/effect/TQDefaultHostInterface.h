#pragma once

#include "framework/effect/TQHostInterface.h"

class TQEffectInterface;

// Answers every request through an inner host interface when one is set, else from the effect.
class TQDefaultHostInterface : public TQHostInterface {
public:
    TQDefaultHostInterface(TQEffectInterface* effect, TQHostInterface* inner);

    int32_t GetPlugInFormat() override;
    int32_t GetHostCapabilities() override;
    bool GetHostName(char* buffer, int32_t length) override;
    void GetHostVersion(int32_t* major, int32_t* minor, int32_t* fix) override;
    void NotifyDsp(int32_t code, int32_t index, int32_t a = 0, int32_t b = 0, int32_t c = 0) override;
    void AutomateParameter(int32_t index, float normalisedValue) override;
    void BeginEdit(int32_t index) override;
    void EndEdit(int32_t index) override;
    void BeginTouch(int32_t index) override;
    void EndTouch(int32_t index) override;
    void ParameterChanged(int32_t index) override;
    bool ResizeEditor(int32_t width, int32_t height) override;
    bool ContextClick(double x, double y, int32_t buttons) override;
    int32_t GetHostWindowKind() override;
    bool OpenManual() override;
    bool OpenSupportPage() override;
    bool OpenDownloadsPage() override;
    bool OpenVendorPage() override;
    bool OpenProductPage() override;
    void StateChanged(int32_t a, int32_t b) override;

    TQEffectInterface* getEffect() const { return effect_; }
    TQHostInterface* getInner() const { return inner_; }

    // Major, minor and fix from a version text such as "10.4" (missing parts are 0).
    static void parseVersionText(const char* text, int32_t* major, int32_t* minor, int32_t* fix);
    // The host application's version text: VMC_HOST_VERSION (see the README), as Linux programs
    // carry no version of their own; empty when unset.
    static const char* hostVersionText();

private:
    using LinkQuery = bool (TQEffectInterface::*)(char*, int32_t);
    bool openEffectLink(LinkQuery query);

    TQEffectInterface* effect_;
    TQHostInterface* inner_;
};
