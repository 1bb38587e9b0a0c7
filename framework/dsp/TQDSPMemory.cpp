/*
 * Keeps a word buffer together with two change records, one for words written into it and one for
 * words read out of it, so that only changed runs need copying elsewhere. Every range first goes
 * through cutRange, so any part outside the buffer is dropped rather than touched. write and
 * zeroRange mark the written record and read marks the requested record. nextRun then hands marked
 * runs back from the lowest upward, clearing each one. A record's lowest and end only bound where
 * scanning starts; the byte marks decide what is reported.
 */
#include "framework/dsp/TQDSPMemory.h"

#include <cstring>
#include <new>

TQDSPMemory::TQDSPMemory(int32_t wordCount) : TQAlignedWordMemory(wordCount) {
    initRecord(written_);
    initRecord(requested_);
}

TQDSPMemory::~TQDSPMemory() = default;

void TQDSPMemory::initRecord(TQDSPChangeRecord& record) {
    const int32_t n = wordCount();
    // The nothrow allocation may fail; the record then gets count 0, which turns every mark
    // operation on it into a no-op while copies into the data still work.
    if (n > 0) record.marks.reset(new (std::nothrow) uint8_t[static_cast<size_t>(n)]());
    record.count = record.marks ? n : 0;
    record.lowest = record.count;
    record.end = 0;
}

bool TQDSPMemory::cutRange(int32_t limit, int32_t offset, int32_t count, int32_t* begin, int32_t* end) {
    if (count <= 0) return false;
    int64_t b = offset;
    // Summed in 64 bits so that an offset near the int32 limit plus a count cannot overflow;
    // offset -3, count 5 and limit 10 give [0, 2).
    int64_t e = static_cast<int64_t>(offset) + count;
    if (b < 0) b = 0;
    if (e > limit) e = limit;
    if (b >= e) return false;
    *begin = static_cast<int32_t>(b);
    *end = static_cast<int32_t>(e);
    return true;
}

void TQDSPMemory::clear() {
    // Clearing drops all marks instead of marking the zeroed words as written.
    if (data() != nullptr) std::memset(data(), 0, static_cast<size_t>(wordCount()) * kWordSize);
    setMarks(written_, 0, written_.count, false);
    setMarks(requested_, 0, requested_.count, false);
}

void TQDSPMemory::write(int32_t offset, const void* source, int32_t count, bool mark) {
    int32_t begin, end;
    if (source == nullptr || !cutRange(wordCount(), offset, count, &begin, &end)) return;
    // Skips the source words cut off the front: offset -2 with count 5 copies source words 2 to 4
    // into buffer words 0 to 2.
    const auto* bytes = static_cast<const uint8_t*>(source) + static_cast<size_t>(begin - offset) * kWordSize;
    std::memcpy(data() + begin, bytes, static_cast<size_t>(end - begin) * kWordSize);
    if (mark) setMarks(written_, begin, end - begin, true);
}

void TQDSPMemory::read(int32_t offset, void* destination, int32_t count, bool mark) {
    int32_t begin, end;
    if (destination == nullptr || !cutRange(wordCount(), offset, count, &begin, &end)) return;
    auto* bytes = static_cast<uint8_t*>(destination) + static_cast<size_t>(begin - offset) * kWordSize;
    std::memcpy(bytes, data() + begin, static_cast<size_t>(end - begin) * kWordSize);
    if (mark) setMarks(requested_, begin, end - begin, true);
}

void TQDSPMemory::zeroRange(int32_t offset, int32_t count, bool mark) {
    int32_t begin, end;
    if (!cutRange(wordCount(), offset, count, &begin, &end)) return;
    std::memset(data() + begin, 0, static_cast<size_t>(end - begin) * kWordSize);
    if (mark) setMarks(written_, begin, end - begin, true);
}

void TQDSPMemory::markWritten(int32_t offset, int32_t count) {
    setMarks(written_, offset, count, true);
}

void TQDSPMemory::markRequested(int32_t offset, int32_t count) {
    setMarks(requested_, offset, count, true);
}

void TQDSPMemory::clearWritten(int32_t offset, int32_t count) {
    setMarks(written_, offset, count, false);
}

void TQDSPMemory::clearRequested(int32_t offset, int32_t count) {
    setMarks(requested_, offset, count, false);
}

bool TQDSPMemory::nextWrittenRun(int32_t* first, int32_t* count) {
    return nextRun(written_, first, count);
}

bool TQDSPMemory::nextRequestedRun(int32_t* first, int32_t* count) {
    return nextRun(requested_, first, count);
}

void TQDSPMemory::setMarks(TQDSPChangeRecord& record, int32_t offset, int32_t count, bool on) {
    int32_t begin, end;
    if (record.marks && cutRange(record.count, offset, count, &begin, &end)) {
        std::memset(record.marks.get() + begin, on ? 1 : 0, static_cast<size_t>(end - begin));
        if (on) {
            // Setting only widens the bounds, which may then enclose unmarked words; nextRun skips
            // those.
            if (begin < record.lowest) record.lowest = begin;
            if (end > record.end) record.end = end;
        } else {
            // Only a cleared range that covers the lowest mark may move it up; a range above it
            // must not hide the marks below.
            if (begin <= record.lowest && end > record.lowest) record.lowest = end;
            // With lowest 2 and end 10, clearing [2, 10) moves lowest to 10, which meets end, so
            // no mark can remain and the record returns to empty.
            if (record.lowest >= record.end) {
                record.lowest = record.count;
                record.end = 0;
            }
        }
    }
    if (record.lowest < 0) record.lowest = 0;
    if (record.end > record.count) record.end = record.count;
}

bool TQDSPMemory::nextRun(TQDSPChangeRecord& record, int32_t* first, int32_t* count) {
    if (!record.marks) return false;
    // Scans forward from lowest past unmarked words; when none is marked, the record is reset to
    // empty so the next call ends its scan at once.
    int32_t start = record.lowest < 0 ? 0 : record.lowest;
    while (start < record.count && record.marks[static_cast<size_t>(start)] == 0)
        ++start;
    if (start >= record.count) {
        record.lowest = record.count;
        record.end = 0;
        return false;
    }
    // Nothing is marked between the old lowest and start, so the record can tighten to start.
    record.lowest = start;
    int32_t stop = start;
    while (stop < record.count && record.marks[static_cast<size_t>(stop)] != 0)
        ++stop;
    // Clearing the run through setMarks moves lowest to stop. Marks at 3, 4, 5 and 9 give the run
    // (3, 3) with lowest 6, then (9, 1), then false with the record empty.
    setMarks(record, start, stop - start, false);
    if (first != nullptr) *first = start;
    if (count != nullptr) *count = stop - start;
    return true;
}
