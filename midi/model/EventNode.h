#pragma once
// The common base of every timed event in the node tree.

#include <cstdint>
#include <memory>
#include <string>

class TrackNode;
class PatternNode;

class EventNode {
public:
    EventNode() = default;
    virtual ~EventNode() = default;
    // Nodes have identity, not value: lists compare them by address.
    EventNode(const EventNode&) = delete;
    EventNode& operator=(const EventNode&) = delete;

    // Back references to the containers this event was added to. Weak, so that
    // releasing the sequence node releases the whole tree.
    std::weak_ptr<TrackNode> track;
    std::weak_ptr<PatternNode> pattern;
    std::int64_t uid = -1;          // -1 until a track or pattern hands out an id
    std::uint8_t statusMask = 0;    // the kind's status byte without the channel
    double position = 0.0;          // beats from the start of the sequence
    std::uint8_t channel = 0;

    // "0x%2X": blank padded, never zero padded ("0x 5", "0xFF").
    std::string toHex(std::uint8_t value) const;
    virtual void dumpout() const;
    // statusMask plus channel. A caller may give a system or meta kind a channel
    // that pushes the sum past one byte; the kind's own status byte is then
    // returned, the channel having no place in such a message.
    std::uint8_t getStausByte() const;
};
