#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// An extension that owns a contiguous range of extra parameters and may add to the state chunk.
class TQModule {
public:
    virtual ~TQModule() = default;
    virtual void prepare() = 0;
    virtual void parameterChanged(int32_t index, bool fromHost, float value) = 0;
    virtual int32_t getNumParameters() = 0;
    virtual bool ownsParameter(int32_t index) = 0;
    virtual int32_t getFirstParameterIndex() = 0;
    // Appends from `position` within `size` bytes of `buffer` (null buffer: count only); returns the new
    // position.
    virtual int32_t saveState(uint8_t* buffer, int32_t position, int32_t size) = 0;
    // Reads from `position` within `size` bytes; returns the new position.
    virtual int32_t loadState(const uint8_t* data, int32_t position, int32_t size) = 0;
    virtual void handleNotification(int32_t code, int32_t index) = 0;
    virtual float getParameterDefault(int32_t index) = 0;
    virtual uint32_t getParameterFlags(int32_t index) = 0;
    virtual int32_t getParameterSteps(int32_t index) = 0;
    virtual float parseParameterText(int32_t index, const char* text) = 0;
    virtual void getParameterName(int32_t index, char* buffer, int32_t size) = 0;
    virtual bool getParameterDisplayForValue(int32_t index, char* buffer, int32_t size, float value) = 0;
    virtual void getParameterUnit(int32_t index, char* buffer, int32_t size) = 0;
};

// Forwards to an ordered list of owned modules.
class TQModuleDispatcher : public TQModule {
public:
    TQModuleDispatcher() = default;
    ~TQModuleDispatcher() override = default;

    void prepare() override;
    void parameterChanged(int32_t index, bool fromHost, float value) override;
    int32_t getNumParameters() override;
    bool ownsParameter(int32_t index) override;
    int32_t getFirstParameterIndex() override { return firstParameterIndex_; }
    int32_t saveState(uint8_t* buffer, int32_t position, int32_t size) override;
    int32_t loadState(const uint8_t* data, int32_t position, int32_t size) override;
    void handleNotification(int32_t code, int32_t index) override;
    float getParameterDefault(int32_t index) override;
    uint32_t getParameterFlags(int32_t index) override;
    int32_t getParameterSteps(int32_t index) override;
    float parseParameterText(int32_t index, const char* text) override;
    void getParameterName(int32_t index, char* buffer, int32_t size) override;
    bool getParameterDisplayForValue(int32_t index, char* buffer, int32_t size, float value) override;
    void getParameterUnit(int32_t index, char* buffer, int32_t size) override;

    // Takes ownership; a null module is ignored.
    void addModule(TQModule* module);
    const std::vector<std::unique_ptr<TQModule>>& getModules() const { return modules_; }
    void setFirstParameterIndex(int32_t index) { firstParameterIndex_ = index; }
    // The first module that owns index, or null.
    TQModule* findOwner(int32_t index);
    bool hasModules() const { return !modules_.empty(); }

private:
    std::vector<std::unique_ptr<TQModule>> modules_;
    int32_t firstParameterIndex_ = 0;
};
