/*
 * Saves and restores the state chunk. saveState asks the module dispatcher for the total size,
 * then writes the main block of parameter identifiers and bank values, then an optional
 * controller-map block, and then the dispatcher's own part. loadState checks the chunk and records
 * an undo step. It then restores the bank and reads either identifier-keyed entries with an
 * optional map or positional legacy runs. Last, it passes the rest to the dispatcher and notifies
 * every parameter. Save and load both test the same feature flags for the map.
 */
#include <atomic>

#include "framework/effect/TQHostInterface.h"
#include "product/effect/VelmoranMCEffect.h"
#include "product/effect/VelmoranMCStateChunk.h"

namespace VelmoranMC {

namespace {

bool carriesControllerMap(uint32_t featureFlags) {
    return (featureFlags & (kTQFeatureMidiMapping | kTQFeatureGenerator)) != 0;
}

} // namespace

int32_t TQEffect::saveState(uint8_t* buffer, int32_t size) {
    const int32_t numParameters = getNumParameters();
    const int32_t numBanks = getNumBanks();
    const int32_t mainSize = mainBlockSize(numParameters, numBanks);
    const bool withMap = carriesControllerMap(getFeatureFlags());
    // The size guard keeps ownSize within int32; on failure nothing is written and zero is
    // returned.
    if (mainSize < 0 || (withMap && mainSize > INT32_MAX - kControllerMapBlockSize)) return 0;
    const int32_t ownSize = mainSize + (withMap ? kControllerMapBlockSize : 0);
    // With a null buffer the dispatcher reports the total size. That total is returned whenever
    // the buffer is missing or too small, so callers can ask for the size first.
    const int32_t needed = getModuleDispatcher().saveState(nullptr, ownSize, 0);
    if (buffer == nullptr || size < needed) return needed;

    writeMainBlock(
        buffer, numParameters, numBanks, getCurrentBank(), [this](int32_t i) { return getParameterID(i); },
        [this](int32_t i, int32_t bank) { return getBankValue(bank, i); });
    if (withMap) {
        writeControllerMapBlock(buffer + mainSize, [this](int32_t controller) {
            const int32_t mapped = getMappedParameter(controller);
            // Unmapped controllers, or controllers mapped to an invalid index, are stored as -1.
            return isValidIndex(mapped) ? getParameterID(mapped) : -1;
        });
    }
    return getModuleDispatcher().saveState(buffer, ownSize, size);
}

void TQEffect::loadParameterEntries(const uint8_t* data, int32_t entryCount, int32_t valuesPerEntry) {
    // Each entry is a 4-byte identifier followed by 4 bytes per bank. With 3 values an entry is 16
    // bytes, so entry 2 starts 32 bytes past the header. int64 keeps the offsets from overflowing.
    const int64_t entrySize = 4 + 4 * static_cast<int64_t>(valuesPerEntry);
    // Stored banks beyond getNumBanks are ignored, and banks the chunk lacks keep their current
    // values.
    const int32_t usedValues = valuesPerEntry < getNumBanks() ? valuesPerEntry : getNumBanks();
    for (int32_t entry = 0; entry < entryCount; ++entry) {
        const uint8_t* at = data + kChunkHeaderSize + static_cast<int64_t>(entry) * entrySize;
        // Placed by identifier: unknown ones are skipped, reordered ones still land right.
        const int32_t index = getParameterIndex(readChunkInt(at));
        if (!isValidIndex(index) || isParameterLocked(index)) continue;
        for (int32_t bank = 0; bank < usedValues; ++bank)
            storeBankValue(bank, index, readChunkValue(at + 4 + 4 * bank));
    }
}

void TQEffect::loadLegacyRuns(const uint8_t* data, int32_t valuesPerRun) {
    const int32_t numBanks = getNumBanks();
    const int32_t usedValues = valuesPerRun < getNumParameters() ? valuesPerRun : getNumParameters();
    for (int32_t bank = 0; bank < numBanks; ++bank) {
        // Runs are positional, 4 bytes in. With 10 values per run, bank 1 starts at byte 44.
        const uint8_t* run = data + 4 + static_cast<int64_t>(bank) * valuesPerRun * 4;
        for (int32_t index = 0; index < usedValues; ++index)
            if (!isParameterLocked(index)) storeBankValue(bank, index, readChunkValue(run + 4 * index));
    }
}

void TQEffect::loadControllerMap(const uint8_t* data, int32_t position, int32_t pairCount) {
    // The render thread reads the map while it is replaced: every entry is one atomic word.
    int32_t* map = controllerMap();
    const auto store = [map](int32_t c, int32_t value) {
        std::atomic_ref<int32_t>(map[c]).store(value, std::memory_order_relaxed);
    };
    // Clearing to -1 first leaves every controller absent from the chunk unmapped.
    for (int32_t c = 0; c < kNumControllers; ++c)
        store(c, -1);
    // Pairs start 12 bytes past position and take 8 bytes each: the controller, then the parameter
    // identifier.
    const uint8_t* at = data + position + 12;
    for (int32_t pair = 0; pair < pairCount; ++pair, at += 8) {
        const int32_t controller = readChunkInt(at);
        const int32_t index = getParameterIndex(readChunkInt(at + 4));
        // Out-of-range controllers and unknown identifiers are dropped; a repeated controller
        // keeps its last pair.
        if (controller >= 0 && controller < kNumControllers && isValidIndex(index)) store(controller, index);
    }
}

int32_t TQEffect::loadState(const uint8_t* data, int32_t size) {
    const ChunkLayout layout = examineChunk(data, size, getNumBanks());
    // A refused chunk returns 0 before the undo record or any state change.
    if (layout.kind == ChunkLayout::Kind::kRefused) return 0;
    // Restoring a preset or a document is itself a step the user can undo.
    recordUndoSnapshot();

    setCurrentBankDirect(layout.storedBank);
    int32_t position = layout.end;
    if (layout.kind == ChunkLayout::Kind::kParameterBlock) {
        loadParameterEntries(data, layout.entryCount, layout.valuesPerEntry);
        if (carriesControllerMap(getFeatureFlags())) {
            const ControllerMapLayout map = examineControllerMap(data, size, position);
            if (map.present) {
                loadControllerMap(data, position, map.pairCount);
                position = map.end;
            }
        }
    } else {
        loadLegacyRuns(data, layout.valuesPerRun);
    }
    // The dispatcher reads from the current position and returns the end offset, which is the
    // method's result.
    position = getModuleDispatcher().loadState(data, position, size);

    TQHostInterface* host = getHost();
    // Every parameter is refreshed internally, and the host is told only when one is attached.
    for (int32_t i = 0; i < getNumParameters(); ++i) {
        parameterValueChanged(i);
        if (host != nullptr) host->ParameterChanged(i);
    }
    bumpChangeCount();
    return position;
}

} // namespace VelmoranMC
