#pragma once
// What the record holders share: one record kept inline at a fixed address, and
// two borrowed pointers into it (the whole record typed as the platform record,
// and the first data byte) that stay valid exactly as long as the holder. A
// holder can therefore be neither copied nor moved; share it by reference or
// through a smart pointer.

#include "midi/model/MIDIRawDataExtension.h"

#include <cstdint>
#include <span>

template <class Record, class PlatformRecord>
class RecordHolder {
public:
    RecordHolder(const RecordHolder&) = delete;
    RecordHolder& operator=(const RecordHolder&) = delete;

    // Reading copies the whole record (`auto record = holder.ext();`); the
    // non-const form changes single fields in place.
    const Record& ext() const { return ext_; }
    Record& ext() { return ext_; }
    // Overwrites the held record in place, so both pointers keep pointing at it.
    void setExt(const Record& record) { ext_ = record; }

    std::uint8_t* dataPtr() { return dataPtr_; }
    const std::uint8_t* dataPtr() const { return dataPtr_; }

protected:
    RecordHolder() = default;
    // Holds the first bytes of `data` up to the record's capacity; the length
    // field says how many. Every other header field stays 0.
    explicit RecordHolder(std::span<const std::uint8_t> data) { ext_.setPayload(data); }
    ~RecordHolder() = default;

    PlatformRecord* recordPtr() { return recordPtr_; }
    const PlatformRecord* recordPtr() const { return recordPtr_; }

private:
    Record ext_{};
    PlatformRecord* const recordPtr_ = reinterpret_cast<PlatformRecord*>(&ext_);
    std::uint8_t* const dataPtr_ = reinterpret_cast<std::uint8_t*>(&ext_) + Record::dataOffset;
};
