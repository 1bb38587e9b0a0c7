#pragma once

#include <cstdint>
#include <memory>

// A buffer of 32-bit words whose data starts on an 8-byte boundary.
// A failed allocation leaves an empty buffer (null data, word count 0) instead of throwing.
class TQAlignedWordMemory {
public:
    static constexpr int32_t kWordSize = 4;
    static constexpr int32_t kAlignmentWords = 2;

    explicit TQAlignedWordMemory(int32_t wordCount);
    virtual ~TQAlignedWordMemory();
    TQAlignedWordMemory(const TQAlignedWordMemory&) = delete;
    TQAlignedWordMemory& operator=(const TQAlignedWordMemory&) = delete;

    virtual uint32_t* getData() { return data_; }
    virtual int32_t getWordCount() { return wordCount_; }
    virtual int32_t getWordSize() { return kWordSize; }
    virtual int32_t getAlignmentWords() { return kAlignmentWords; }

protected:
    int32_t wordCount() const { return wordCount_; }
    uint32_t* data() const { return data_; }

private:
    std::unique_ptr<uint8_t[]> raw_;
    uint32_t* data_ = nullptr;
    int32_t wordCount_ = 0;
};
