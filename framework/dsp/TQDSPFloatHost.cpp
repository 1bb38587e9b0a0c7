/*
 * Connects an effect to the DSP fields its processing callback reads through context_. On attach,
 * allocate sizes every field and the two scratch memories from the resource record the effect
 * fills in, reusing memory that is already large enough; on reset, setUpRamps settles every ramp
 * at its target. The value setters and getters map a value kind to one field and reach single
 * words through fieldForValue, so an index outside the field is ignored on write and reads as 0.
 * Notifications from a thread that may not write the fields leave a bit in deferredCodes_, and
 * runDeferredWork replays those codes before the next callback or notification on a thread that
 * may write.
 */
#include "framework/dsp/TQDSPFloatHost.h"

#include <cstring>
#include <initializer_list>
#include <limits>
#include <new>

#include "framework/dsp/TQDSPRampPeriod.h"
#include "framework/effect/TQEffectInterface.h"

namespace {

constexpr int32_t kEnvironmentWords = 8;
// setUpRamps writes the position, count, period and factor words into this field.
constexpr int32_t kRampControlWords = 4;

// Words 20 to 25 of the resource record describe other platforms; they start at 1.
void presetResources(TQDSPResourceRecord& record) {
    // Starting from a default record means nothing from an earlier description survives.
    record = TQDSPResourceRecord{};
    for (int32_t word = 20; word <= 25; ++word)
        record.setInt(word, 1);
}

// Copies the float's bit pattern into a word, so a float read back from the same word recovers the
// value exactly.
uint32_t floatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Only NaN compares unequal to itself and gives 0; values beyond the int32 range clamp (4e9 gives
// INT32_MAX), and the rest truncate toward zero, so 44100.9 gives 44100.
int32_t truncateToInt(double value) {
    if (value != value) return 0;
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

// Walks start + offset, + stride, ... count times; positions outside the 32-bit range are skipped.
template <typename Visit>
void walk(int32_t start, int32_t offset, int32_t count, int32_t stride, Visit visit) {
    // The index runs in 64 bits so that start + offset and the repeated stride steps cannot wrap;
    // a skipped position still advances i, so values[i] stays paired with the i-th position, and a
    // count of 0 or less visits nothing.
    int64_t index = static_cast<int64_t>(start) + offset;
    for (int32_t i = 0; i < count; ++i, index += stride)
        if (index >= 0 && index <= std::numeric_limits<int32_t>::max()) visit(i, static_cast<int32_t>(index));
}

} // namespace

// The effect is only stored; nothing in this class deletes it.
TQDSPFloatHost::TQDSPFloatHost(TQEffectInterface* effect) : effect_(effect) {}

TQDSPFloatHost::~TQDSPFloatHost() {
    // Private data goes through destroyPrivateData so each object leaves the map before it is
    // destroyed.
    destroyPrivateData();
}

// Values ------------------------------------------------------------------------------------

int32_t TQDSPFloatHost::kindToField(TQDSPValueKind kind) {
    // Unknown kinds give -1, which every caller treats as no field.
    switch (kind) {
    case TQDSPValueKind::kRamped:
        return kTQFieldRampTarget;
    case TQDSPValueKind::kStatic:
        return kTQFieldStatic;
    case TQDSPValueKind::kOutput:
        return kTQFieldOutput;
    case TQDSPValueKind::kSpare:
        return kTQFieldSpare;
    default:
        return -1;
    }
}

TQDSPMemory* TQDSPFloatHost::fieldForValue(TQDSPValueKind kind, int32_t index) {
    const int32_t field = kindToField(kind);
    if (field < 0) return nullptr;
    TQDSPMemory* memory = fields_[field].get();
    // An unallocated field or an index outside its word count gives null, which makes setters do
    // nothing and getters return 0.
    if (memory == nullptr || index < 0 || index >= memory->getWordCount()) return nullptr;
    return memory;
}

void TQDSPFloatHost::writeWord(TQDSPMemory* memory, int32_t index, uint32_t word) {
    // A null memory, as fieldForValue returns for a bad index, is ignored.
    if (memory != nullptr) memory->write(index, &word, 1, true);
}

void TQDSPFloatHost::setFloat(int32_t index, TQDSPValueKind kind, float value, float weight) {
    TQDSPMemory* memory = fieldForValue(kind, index);
    if (memory == nullptr) return;
    // Weights are kept only for ramped values and only below weightCount_; weightCount_ starts at
    // -1, so before an attach no weight is stored. setUpRamps later copies these weights into the
    // ramp weight field.
    if (kind == TQDSPValueKind::kRamped && weights_ && index < weightCount_) weights_[index] = weight;
    writeWord(memory, index, floatBits(value));
}

void TQDSPFloatHost::setDouble(int32_t index, TQDSPValueKind kind, double value) {
    // Narrowed to float with weight 1, since every value word holds a float.
    setFloat(index, kind, static_cast<float>(value), 1.0f);
}

void TQDSPFloatHost::setInt(int32_t index, int32_t value, TQDSPValueKind kind) {
    // The int's two's-complement bits are stored unchanged, so -1 becomes 0xFFFFFFFF.
    writeWord(fieldForValue(kind, index), index, static_cast<uint32_t>(value));
}

void TQDSPFloatHost::setFloatArray(int32_t start, const float* values, int32_t count, TQDSPValueKind kind,
                                   int32_t stride, float weight, int32_t offset) {
    if (values == nullptr) return;
    walk(start, offset, count, stride,
         [&](int32_t i, int32_t index) { setFloat(index, kind, values[i], weight); });
}

void TQDSPFloatHost::setDoubleArray(int32_t start, const double* values, int32_t count, TQDSPValueKind kind,
                                    int32_t stride, int32_t offset) {
    if (values == nullptr) return;
    walk(start, offset, count, stride, [&](int32_t i, int32_t index) { setDouble(index, kind, values[i]); });
}

void TQDSPFloatHost::fillFloat(int32_t start, int32_t count, TQDSPValueKind kind, int32_t stride,
                               int32_t offset, float value, float weight) {
    walk(start, offset, count, stride, [&](int32_t, int32_t index) { setFloat(index, kind, value, weight); });
}

void TQDSPFloatHost::zeroRange(int32_t offset, int32_t count, TQDSPValueKind kind) {
    const int32_t field = kindToField(kind);
    // Works on the field's memory as a whole rather than word by word; an unknown kind or a
    // missing field does nothing.
    if (field >= 0 && fields_[field]) fields_[field]->zeroRange(offset, count, true);
}

void TQDSPFloatHost::setIntArray(int32_t start, const int32_t* values, int32_t count, TQDSPValueKind kind,
                                 int32_t stride, int32_t offset) {
    if (values == nullptr) return;
    walk(start, offset, count, stride, [&](int32_t i, int32_t index) { setInt(index, values[i], kind); });
}

void TQDSPFloatHost::fillInt(int32_t start, int32_t count, TQDSPValueKind kind, int32_t stride,
                             int32_t offset, int32_t value) {
    walk(start, offset, count, stride, [&](int32_t, int32_t index) { setInt(index, value, kind); });
}

float TQDSPFloatHost::getFloat(int32_t index, TQDSPValueKind kind) {
    // Stays 0 when the kind has no field or the index lies outside it.
    float value = 0.0f;
    if (TQDSPMemory* memory = fieldForValue(kind, index)) memory->read(index, &value, 1, true);
    return value;
}

int32_t TQDSPFloatHost::getInt(int32_t index, TQDSPValueKind kind) {
    int32_t value = 0;
    if (TQDSPMemory* memory = fieldForValue(kind, index)) memory->read(index, &value, 1, true);
    return value;
}

void TQDSPFloatHost::getFloatArray(int32_t start, float* out, int32_t count, TQDSPValueKind kind,
                                   int32_t stride, int32_t offset) {
    if (out == nullptr) return;
    walk(start, offset, count, stride, [&](int32_t i, int32_t index) { out[i] = getFloat(index, kind); });
}

void TQDSPFloatHost::getDoubleArray(int32_t start, double* out, int32_t count, TQDSPValueKind kind,
                                    int32_t stride, int32_t offset) {
    if (out == nullptr) return;
    // Widens the stored float, so the result carries only float precision.
    walk(start, offset, count, stride, [&](int32_t i, int32_t index) { out[i] = getFloat(index, kind); });
}

void TQDSPFloatHost::getIntArray(int32_t start, int32_t* out, int32_t count, TQDSPValueKind kind,
                                 int32_t stride, int32_t offset) {
    if (out == nullptr) return;
    walk(start, offset, count, stride, [&](int32_t i, int32_t index) { out[i] = getInt(index, kind); });
}

// Private data ------------------------------------------------------------------------------

bool TQDSPFloatHost::registerPrivateData(int32_t key, TQDSPPrivateData* object) {
    // Null objects and keys already present are refused; the object is then not taken, so the
    // caller keeps it, while on success the map owns it.
    if (object == nullptr || privateData_.count(key) != 0) return false;
    privateData_.emplace(key, std::unique_ptr<TQDSPPrivateData>(object));
    return true;
}

TQDSPPrivateData* TQDSPFloatHost::findPrivateData(int32_t key) {
    const auto found = privateData_.find(key);
    return found == privateData_.end() ? nullptr : found->second.get();
}

void TQDSPFloatHost::destroyPrivateData() {
    // Each entry leaves the map before its object dies, so a destructor never sees itself listed.
    while (!privateData_.empty()) {
        // Extracting the node removes the entry before reset destroys the object; since the loop
        // runs until the map is empty, entries a destructor adds are destroyed as well.
        auto entry = privateData_.extract(privateData_.begin());
        entry.mapped().reset();
    }
}

// Fields ------------------------------------------------------------------------------------

bool TQDSPFloatHost::getFieldSize(int32_t field, int32_t* size, int32_t* kind) {
    // Environment and ramp control have fixed sizes; the others come from resources_, so they
    // reflect the record of the last allocate.
    int32_t words = 0;
    int32_t transfer = 0;
    switch (field) {
    case kTQFieldEnvironment:
        words = kEnvironmentWords;
        transfer = 1;
        break;
    case kTQFieldRampControl:
        words = kRampControlWords;
        transfer = 1;
        break;
    case kTQFieldRampStart:
    case kTQFieldRampIncrement:
        // Start and increment share the ramped-value count, with transfer kind 0.
        words = resources_.getInt(TQDSPResourceRecord::kRampedValues);
        break;
    case kTQFieldStatic:
        words = resources_.getInt(TQDSPResourceRecord::kStaticValues);
        break;
    case kTQFieldOutput:
        words = resources_.getInt(TQDSPResourceRecord::kOutputValues);
        transfer = 1;
        break;
    case kTQFieldRampTarget:
    case kTQFieldRampPrevious:
    case kTQFieldRampWeight:
        words = resources_.getInt(TQDSPResourceRecord::kRampedValues);
        transfer = 1;
        break;
    case kTQFieldSpare:
        words = resources_.getInt(TQDSPResourceRecord::kSpareValues);
        transfer = 2;
        break;
    default:
        // Fields not listed report false and leave size and kind untouched.
        return false;
    }
    if (size != nullptr) *size = words;
    if (kind != nullptr) *kind = transfer;
    return true;
}

void TQDSPFloatHost::getScratchSizes(int32_t* fieldA, int32_t* sizeA, int32_t* fieldB, int32_t* sizeB) {
    if (fieldA != nullptr) *fieldA = kTQFieldScratchA;
    // Scratch sizes also come from the record of the last allocate.
    if (sizeA != nullptr) *sizeA = resources_.getInt(TQDSPResourceRecord::kScratchA);
    if (fieldB != nullptr) *fieldB = kTQFieldScratchB;
    if (sizeB != nullptr) *sizeB = resources_.getInt(TQDSPResourceRecord::kScratchB);
}

void* TQDSPFloatHost::getFieldPointer(int32_t field) {
    // context_ is the array handed to the callback; entries for absent fields are null.
    return field >= 0 && field < kTQNumDSPFields ? context_[field] : nullptr;
}

TQDSPMemory* TQDSPFloatHost::getFieldMemory(int32_t field) {
    return field >= 0 && field < kTQNumDSPFields ? fields_[field].get() : nullptr;
}

TQAlignedWordMemory* TQDSPFloatHost::getScratchMemory(int32_t field) {
    if (field == kTQFieldScratchA) return scratch_[0].get();
    if (field == kTQFieldScratchB) return scratch_[1].get();
    return nullptr;
}

void TQDSPFloatHost::markWritten(int32_t field, int32_t offset, int32_t count) {
    // This and the three calls below do nothing for an unallocated field.
    if (TQDSPMemory* memory = getFieldMemory(field)) memory->markWritten(offset, count);
}

void TQDSPFloatHost::markRequested(int32_t field, int32_t offset, int32_t count) {
    if (TQDSPMemory* memory = getFieldMemory(field)) memory->markRequested(offset, count);
}

void TQDSPFloatHost::clearWritten(int32_t field, int32_t offset, int32_t count) {
    if (TQDSPMemory* memory = getFieldMemory(field)) memory->clearWritten(offset, count);
}

void TQDSPFloatHost::clearRequested(int32_t field, int32_t offset, int32_t count) {
    if (TQDSPMemory* memory = getFieldMemory(field)) memory->clearRequested(offset, count);
}

bool TQDSPFloatHost::findField(bool written, int32_t* field, int32_t* first, int32_t* count) {
    const int32_t fields = getNumFields();
    // Asks each allocated field in ascending index order and stops at the first that reports a
    // run; first and count are filled by that field's memory.
    for (int32_t i = 0; i < fields && i < kTQNumDSPFields; ++i) {
        TQDSPMemory* memory = fields_[i].get();
        if (memory == nullptr) continue;
        if (written ? memory->nextWrittenRun(first, count) : memory->nextRequestedRun(first, count)) {
            if (field != nullptr) *field = i;
            return true;
        }
    }
    return false;
}

bool TQDSPFloatHost::findWrittenField(int32_t* field, int32_t* first, int32_t* count) {
    return findField(true, field, first, count);
}

bool TQDSPFloatHost::findRequestedField(int32_t* field, int32_t* first, int32_t* count) {
    return findField(false, field, first, count);
}

// Notifications -----------------------------------------------------------------------------

void TQDSPFloatHost::allocate() {
    // The record is re-described on every attach, so sizes follow the effect's current
    // configuration.
    presetResources(resources_);
    effect_->describeDSPResources(resources_);
    bool complete = true;

    for (int32_t i = 0; i < kTQNumDSPFields; ++i) {
        int32_t size = 0;
        if (!getFieldSize(i, &size, nullptr)) continue;
        // A negative size leaves the field absent and the host not allocated.
        if (size < 0) complete = false; // a size the effect could not express
        if (size <= 0) {
            fields_[i].reset();
            context_[i] = nullptr;
            // Without the weight field no weights are kept.
            if (i == kTQFieldRampWeight) weightCount_ = 0;
            continue;
        }
        // Memory only grows: a field that had 64 words and now needs 32 is kept. The old block is
        // freed before the new one is made, so both are never held at once.
        if (!fields_[i] || fields_[i]->getWordCount() < size) {
            fields_[i].reset();
            fields_[i].reset(new (std::nothrow) TQDSPMemory(size));
        }
        // Either a failed new or memory without data leaves the field absent and marks the attach
        // incomplete.
        if (!fields_[i] || fields_[i]->getData() == nullptr) {
            fields_[i].reset();
            context_[i] = nullptr;
            complete = false;
            if (i == kTQFieldRampWeight) weightCount_ = 0;
            continue;
        }
        context_[i] = fields_[i]->getData();
        fields_[i]->clear();
        // After the clear, the whole field counts as written, so findWrittenField reports all of
        // it once.
        fields_[i]->markWritten(0, size);
        if (i == kTQFieldRampWeight) {
            if (weights_ && weightCapacity_ >= size) {
                // A large enough weight array is reused and zeroed over its whole capacity.
                std::memset(weights_.get(), 0, static_cast<size_t>(weightCapacity_) * sizeof(float));
            } else {
                weights_.reset();
                weights_.reset(new (std::nothrow) float[static_cast<size_t>(size)]());
                // Capacity -1 after a failure makes the next attach try again.
                weightCapacity_ = weights_ ? size : -1;
            }
            weightCount_ = weights_ ? size : 0;
            if (!weights_) complete = false;
        }
    }

    int32_t fieldA = 0, sizeA = 0, fieldB = 0, sizeB = 0;
    getScratchSizes(&fieldA, &sizeA, &fieldB, &sizeB);
    const int32_t scratchFields[2] = {fieldA, fieldB};
    const int32_t scratchSizes[2] = {sizeA, sizeB};
    // Scratch memory also only grows; a size of 0 keeps any earlier scratch and still points
    // context_ at it.
    for (int32_t s = 0; s < 2; ++s) {
        std::unique_ptr<TQAlignedWordMemory>& scratch = scratch_[s];
        const int32_t size = scratchSizes[s];
        if (size < 0) complete = false;
        if (size > 0 && (!scratch || scratch->getWordCount() < size)) {
            scratch.reset();
            scratch.reset(new (std::nothrow) TQAlignedWordMemory(size));
            if (!scratch || scratch->getData() == nullptr) {
                scratch.reset();
                complete = false;
            }
        }
        const int32_t field = scratchFields[s];
        // The field index is range-checked before it is used to index context_.
        if (field >= 0 && field < kTQNumDSPFields) context_[field] = scratch ? scratch->getData() : nullptr;
    }

    if (TQDSPMemory* environment = fields_[kTQFieldEnvironment].get()) {
        writeWord(environment, kTQEnvInputChannels, static_cast<uint32_t>(effect_->getNumInputChannels()));
        writeWord(environment, kTQEnvOutputChannels, static_cast<uint32_t>(effect_->getNumOutputChannels()));
        // The sample rate is stored as a truncated integer, so 48000.5 becomes 48000.
        writeWord(environment, kTQEnvSampleRate,
                  static_cast<uint32_t>(truncateToInt(effect_->getSampleRate())));
    }
    const int32_t inputs = effect_->getNumInputChannels();
    const int32_t outputs = effect_->getNumOutputChannels();
    blockFrames_ = effect_->getBlockSize();
    // Main channels followed by as many key channels.
    inputPointers_ = inputs >= 0 && inputs <= kMaxChannelPointers / 2 ? 2 * inputs : 0;
    outputPointers_ = outputs >= 0 && outputs <= kMaxChannelPointers ? outputs : 0;
    // process runs the callback only when every field and scratch memory was allocated.
    allocated_ = complete;
}

void TQDSPFloatHost::setUpRamps() {
    // A fresh record, not resources_, so the ramp period is read anew at every reset.
    TQDSPResourceRecord record;
    presetResources(record);
    effect_->describeDSPResources(record);
    const double seconds = record.getFloat(TQDSPResourceRecord::kRampPeriod);
    const int32_t period = TQChooseRampPeriod(effect_->getSampleRate(), seconds, effect_->getBlockSize());
    // Example: a period of 64 gives a factor of 0.015625; a ramp time of 0 or less gives 0.
    rampFactor_ = seconds > 0.0 ? static_cast<float>(1.0 / period) : 0.0f;

    // weightCount_ is -1 before any attach; that counts as no ramps.
    const int32_t count = weightCount_ > 0 ? weightCount_ : 0;
    if (TQDSPMemory* control = fields_[kTQFieldRampControl].get()) {
        writeWord(control, kTQRampPosition, 0);
        writeWord(control, kTQRampCount, static_cast<uint32_t>(count));
        writeWord(control, kTQRampPeriod, static_cast<uint32_t>(period));
        writeWord(control, kTQRampFactor, floatBits(rampFactor_));
    }
    TQDSPMemory* targets = fields_[kTQFieldRampTarget].get();
    if (targets == nullptr || count == 0) return;
    // Ramps are set up only as far as both the count and the target field reach.
    const int32_t n = count < targets->getWordCount() ? count : targets->getWordCount();
    // Every ramp starts settled at its target, with no step left over from before the reset.
    for (const int32_t field : {kTQFieldRampStart, kTQFieldRampPrevious})
        if (TQDSPMemory* memory = fields_[field].get()) memory->write(0, targets->getData(), n, true);
    if (TQDSPMemory* increments = fields_[kTQFieldRampIncrement].get()) increments->zeroRange(0, n, true);
    // Copies the weights setFloat kept into the ramp weight field.
    if (TQDSPMemory* weights = fields_[kTQFieldRampWeight].get(); weights && weights_)
        weights->write(0, weights_.get(), n, true);
}

void TQDSPFloatHost::setRenderingPossible(bool possible) {
    renderingPossible_.store(possible);
}

void TQDSPFloatHost::beginRender() {
    renderThread_.store(pthread_self());
}

void TQDSPFloatHost::endRender() {
    renderThread_.store(pthread_t{});
}

bool TQDSPFloatHost::mayWriteFields() const {
    // Before initialisation or after clean-up any thread may write; otherwise only the thread that
    // beginRender stored.
    return !renderingPossible_.load() || pthread_equal(renderThread_.load(), pthread_self()) != 0;
}

void TQDSPFloatHost::runDeferredWork() {
    // The exchange takes and clears all pending bits at once, so codes set meanwhile wait for the
    // next run.
    uint64_t codes = deferredCodes_.exchange(0);
    // Lowest bit first gives ascending code order: bits 0b1010 replay codes 1 and then 3, and the
    // loop stops once no bits remain.
    for (int32_t code = 0; codes != 0; ++code, codes >>= 1) {
        if ((codes & 1u) == 0) continue;
        // The effect keeps its own record of what changed; the index is not needed to find it.
        effect_->uploadToDSP(this, code, -1);
        if (code == kTQNotifyReset) setUpRamps();
    }
}

// The third argument is not used.
void TQDSPFloatHost::notify(int32_t code, int32_t index, int32_t) {
    if (effect_ == nullptr) return;
    const bool structural = code == kTQNotifyAttach || code == kTQNotifyDetach;
    const bool writeNow = structural || mayWriteFields();
    // Allocation comes first so that the deferred work, the effect and the upload all see the new
    // fields.
    if (code == kTQNotifyAttach) allocate();
    // Earlier deferred uploads run before this one, so changes apply in the order they were
    // notified.
    if (writeNow) runDeferredWork();
    // The effect hears every notification at once, whether or not its upload waits.
    effect_->handleNotification(code, index);
    if (!writeNow) {
        // Codes outside 0 to 63 have no bit and are not replayed.
        if (code >= 0 && code < 64) deferredCodes_.fetch_or(uint64_t{1} << code);
        return;
    }
    effect_->uploadToDSP(this, code, index);
    // On detach the upload still runs before private data is destroyed.
    if (code == kTQNotifyDetach)
        destroyPrivateData();
    else if (code == kTQNotifyReset)
        setUpRamps();
}

void TQDSPFloatHost::process(float** inputs, float** outputs, int32_t frames) {
    const TQProcessCallback callback = effect_ != nullptr ? effect_->getProcessCallback() : nullptr;
    if (callback != nullptr && allocated_) {
        // Uploads recorded by other threads run here, on the render thread, before the callback
        // reads the fields.
        runDeferredWork();
        // A block size of 0 or less means the call is never split.
        if (frames <= blockFrames_ || blockFrames_ <= 0) {
            callback(context_, inputs, outputs, frames);
            return;
        }
        // The scratch memories hold one block: a longer call runs as several, never past them.
        float* inputSlice[kMaxChannelPointers] = {};
        float* outputSlice[kMaxChannelPointers] = {};
        // Example: with 256-frame blocks, 600 frames run as calls of 256, 256 and 88, with channel
        // pointers advanced by 0, 256 and 512.
        for (int32_t done = 0; done < frames; done += blockFrames_) {
            const int32_t count = frames - done < blockFrames_ ? frames - done : blockFrames_;
            for (int32_t i = 0; i < inputPointers_; ++i)
                inputSlice[i] = inputs != nullptr && inputs[i] != nullptr ? inputs[i] + done : nullptr;
            for (int32_t i = 0; i < outputPointers_; ++i)
                outputSlice[i] = outputs != nullptr && outputs[i] != nullptr ? outputs[i] + done : nullptr;
            // Null channel arrays stay null in every slice; slots past the counted pointers stay
            // null too.
            callback(context_, inputs != nullptr ? inputSlice : nullptr,
                     outputs != nullptr ? outputSlice : nullptr, count);
        }
        return;
    }
    // Without a callback or a complete allocation, the effect's output channels are silenced; null
    // channels are skipped.
    if (outputs == nullptr || frames <= 0 || effect_ == nullptr) return;
    const int32_t channels = effect_->getNumOutputChannels();
    for (int32_t channel = 0; channel < channels; ++channel)
        if (outputs[channel] != nullptr)
            std::memset(outputs[channel], 0, static_cast<size_t>(frames) * sizeof(float));
}
