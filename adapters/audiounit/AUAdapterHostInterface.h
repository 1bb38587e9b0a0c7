#pragma once

#include "framework/runner/TQRunnerHostInterface.h"
#include "sdk/corefoundation/CFBase.h"

class AUAdapter;

// The effect's way to the Audio Unit host: automation and gestures go to the system's
// parameter calls; notifications go to the runner's DSP float host, as in every format.
class AUAdapterHostInterface : public TQRunnerHostInterface {
public:
    AUAdapterHostInterface(TQEffectRunner& runner, TQHostInterface* inner, AUAdapter* adapter);

    int32_t GetPlugInFormat() override { return 1; }
    bool GetHostName(char* buffer, int32_t length) override;
    void GetHostVersion(int32_t* major, int32_t* minor, int32_t* fix) override;
    void AutomateParameter(int32_t index, float normalisedValue) override;
    void BeginEdit(int32_t index) override;
    void EndEdit(int32_t index) override;
    void ParameterChanged(int32_t index) override;

    AUAdapter* getAdapter() const { return adapter_; }

    // Major (binary-coded decimal in byte 3), minor and fix (the nibbles of byte 2) of a host
    // version word; false when both bytes are zero.
    static bool decodeHostVersion(UInt32 version, int32_t* major, int32_t* minor, int32_t* fix);

private:
    bool inRange(int32_t index) const;
    void notifyGesture(UInt32 eventType, int32_t index);

    AUAdapter* adapter_;
};
