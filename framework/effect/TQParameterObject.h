#pragma once

#include <cstdint>

// Optional description of one parameter; when present it answers before modules and defaults.
class TQParameterObject {
public:
    virtual ~TQParameterObject() = default;
    virtual int32_t getID() = 0;
    virtual float getDefault() = 0;
    virtual uint32_t getFlags() = 0;
    virtual int32_t getSteps() = 0;
    virtual void getName(char* buffer, int32_t maxLength) = 0;
    virtual bool getDisplayForValue(char* buffer, int32_t maxLength, float value) = 0;
    virtual void getUnit(char* buffer, int32_t maxLength) = 0;
};
