#pragma once

#include <cstdint>

class TQEffectInterface;

// An object a caller leaves with the DSP host under a key; the host destroys it.
class TQDSPPrivateData {
public:
    virtual ~TQDSPPrivateData() = default;
};

// Which field a value goes into or comes from: a ramp's target, a static value, an output the
// kernel writes back, or the spare field. A type of its own, so that an index or a value in its
// place does not compile.
enum class TQDSPValueKind : int32_t {
    kRamped = 0,
    kStatic = 1,
    kOutput = 2,
    kSpare = 3,
};

// The twelve memory fields handed to the processing callback, by index.
enum TQDSPFieldIndex : int32_t {
    kTQFieldEnvironment = 0,
    kTQFieldRampControl = 1,
    kTQFieldRampStart = 2,
    kTQFieldStatic = 3,
    kTQFieldOutput = 4,
    kTQFieldScratchA = 5,
    kTQFieldScratchB = 6,
    kTQFieldRampIncrement = 7,
    kTQFieldRampTarget = 8,
    kTQFieldRampPrevious = 9,
    kTQFieldRampWeight = 10,
    kTQFieldSpare = 11,
    kTQNumDSPFields = 12,
};

// Words of the environment field and of the ramp control field.
enum TQDSPEnvironmentWord : int32_t {
    kTQEnvInputChannels = 0,
    kTQEnvOutputChannels = 1,
    kTQEnvSampleRate = 3,
};
enum TQDSPRampControlWord : int32_t {
    kTQRampPosition = 0,
    kTQRampPeriod = 1,
    kTQRampFactor = 2,
    kTQRampCount = 3,
};

// How an effect reaches the DSP that runs its processing callback, in slot order (hosts see the
// slots: add nothing between them). Threads as in TQEffectInterface.h: each section's banner states
// its rule, an operation that differs notes its own. "Field writer" is the one thread that may write
// the fields now: the render thread inside a render call, or the main thread while no render can run.
// A kind outside the four makes every setter and getter a no-op (getters answer 0).
class TQDSPFloatInterface {
public:
    virtual ~TQDSPFloatInterface() = default;

    virtual TQEffectInterface* getEffect() = 0; // any; never blocks

    // ---- Setters: values into the field of a kind (field writer, never blocks) ----
    // One value at index, marked written; a ramped value's weight takes effect at the next reset.
    virtual void setFloat(int32_t index, TQDSPValueKind kind, float value, float weight) = 0;
    virtual void setDouble(int32_t index, TQDSPValueKind kind, double value) = 0;
    // The integer's bits into the word at index, marked written (the value comes before the kind).
    virtual void setInt(int32_t index, int32_t value, TQDSPValueKind kind) = 0;
    virtual void setFloatArray(int32_t start, const float* values, int32_t count, TQDSPValueKind kind,
                               int32_t stride, float weight, int32_t offset) = 0;
    virtual void setDoubleArray(int32_t start, const double* values, int32_t count, TQDSPValueKind kind,
                                int32_t stride, int32_t offset) = 0;
    virtual void fillFloat(int32_t start, int32_t count, TQDSPValueKind kind, int32_t stride, int32_t offset,
                           float value, float weight) = 0;
    virtual void zeroRange(int32_t offset, int32_t count, TQDSPValueKind kind) = 0;
    virtual void setIntArray(int32_t start, const int32_t* values, int32_t count, TQDSPValueKind kind,
                             int32_t stride, int32_t offset) = 0;
    virtual void fillInt(int32_t start, int32_t count, TQDSPValueKind kind, int32_t stride, int32_t offset,
                         int32_t value) = 0;

    // ---- Getters: values out of the field of a kind (field writer, never blocks) ----
    virtual float getFloat(int32_t index, TQDSPValueKind kind) = 0;
    virtual int32_t getInt(int32_t index, TQDSPValueKind kind) = 0;
    virtual void getFloatArray(int32_t start, float* out, int32_t count, TQDSPValueKind kind, int32_t stride,
                               int32_t offset) = 0;
    virtual void getDoubleArray(int32_t start, double* out, int32_t count, TQDSPValueKind kind,
                                int32_t stride, int32_t offset) = 0;
    virtual void getIntArray(int32_t start, int32_t* out, int32_t count, TQDSPValueKind kind, int32_t stride,
                             int32_t offset) = 0;

    // ---- Private data left with the host (any, never blocks) ----
    // Takes ownership on success only; false for a null object or a key already present.
    virtual bool registerPrivateData(int32_t key, TQDSPPrivateData* object) = 0; // main, no render; may block
    virtual TQDSPPrivateData* findPrivateData(int32_t key) = 0;

    // ---- Fields, notifications, processing (any, never blocks) ----
    virtual int32_t getNumFields() = 0;
    // Size in words and transfer kind of a field; false for the scratch fields and unknown indices.
    virtual bool getFieldSize(int32_t field, int32_t* size, int32_t* kind) = 0;
    virtual void getScratchSizes(int32_t* fieldA, int32_t* sizeA, int32_t* fieldB, int32_t* sizeB) = 0;
    virtual void notify(int32_t code, int32_t index, int32_t value) = 0;
    virtual void process(float** inputs, float** outputs, int32_t frames) = 0; // render; never blocks
    virtual void* getFieldPointer(int32_t field) = 0;

    // ---- Written and requested runs of words (field writer, never blocks) ----
    virtual void markWritten(int32_t field, int32_t offset, int32_t count) = 0;
    virtual void markRequested(int32_t field, int32_t offset, int32_t count) = 0;
    virtual void clearWritten(int32_t field, int32_t offset, int32_t count) = 0;
    virtual void clearRequested(int32_t field, int32_t offset, int32_t count) = 0;
    // The first field with a marked run; the run is taken (its marks cleared).
    virtual bool findWrittenField(int32_t* field, int32_t* first, int32_t* count) = 0;
    virtual bool findRequestedField(int32_t* field, int32_t* first, int32_t* count) = 0;

    // ---- Kinds ----
    // 8, 3, 4 or 11 for the four kinds; -1 otherwise.
    virtual int32_t kindToField(TQDSPValueKind kind) = 0; // any; never blocks
};
