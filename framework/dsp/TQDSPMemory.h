#pragma once

#include <cstdint>
#include <memory>

#include "framework/dsp/TQAlignedWordMemory.h"

// Which words of a memory changed: one byte per word plus the bounds of the marked range.
// An empty record has lowest == count and end == 0.
struct TQDSPChangeRecord {
    int32_t count = 0;
    int32_t lowest = 0;
    int32_t end = 0;
    std::unique_ptr<uint8_t[]> marks;
};

// A word buffer that remembers which words the host side wrote and which the reader requested,
// so that a host which copies fields elsewhere can transfer only the changed runs.
class TQDSPMemory : public TQAlignedWordMemory {
public:
    explicit TQDSPMemory(int32_t wordCount);
    ~TQDSPMemory() override;

    virtual void clear();
    // Ranges are cut to the buffer; nothing outside it is touched.
    virtual void write(int32_t offset, const void* source, int32_t count, bool mark);
    virtual void read(int32_t offset, void* destination, int32_t count, bool mark);
    virtual void zeroRange(int32_t offset, int32_t count, bool mark);
    virtual void markWritten(int32_t offset, int32_t count);
    virtual void markRequested(int32_t offset, int32_t count);
    virtual void clearWritten(int32_t offset, int32_t count);
    virtual void clearRequested(int32_t offset, int32_t count);
    // Finds, clears and reports the next run of marked words; false when none is left.
    virtual bool nextWrittenRun(int32_t* first, int32_t* count);
    virtual bool nextRequestedRun(int32_t* first, int32_t* count);
    virtual void setMarks(TQDSPChangeRecord& record, int32_t offset, int32_t count, bool on);
    virtual bool nextRun(TQDSPChangeRecord& record, int32_t* first, int32_t* count);

    // Read-only views for callers that inspect the tracking.
    const TQDSPChangeRecord& writtenRecord() const { return written_; }
    const TQDSPChangeRecord& requestedRecord() const { return requested_; }

private:
    // The part of [offset, offset + count) that lies inside [0, limit); false when nothing does.
    static bool cutRange(int32_t limit, int32_t offset, int32_t count, int32_t* begin, int32_t* end);
    void initRecord(TQDSPChangeRecord& record);

    TQDSPChangeRecord written_;
    TQDSPChangeRecord requested_;
};
