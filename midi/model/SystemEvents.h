/*
 * Each class sets its status byte in its default constructor. Every constructor that takes a
 * position delegates to it first, so statusMask is in place before position and data fields are
 * written. Messages with data keep their bytes as plain public fields, stored as given without
 * masking. The data-less messages come from one template and inherit both its constructors through
 * using-declarations. Each is distinguished only by the status byte passed as template argument.
 */
#pragma once
// Event nodes of the system common and system real-time messages. They carry no
// channel, so their status byte is statusMask itself.

#include "midi/model/EventNode.h"

// Time code quarter frame.
class SystemTimeCodeEvent : public EventNode {
public:
    SystemTimeCodeEvent() { statusMask = 0xF1; }
    // Stores value as given.
    SystemTimeCodeEvent(double position, std::uint8_t value) : SystemTimeCodeEvent() {
        this->position = position;
        this->value = value;
    }
    std::uint8_t value = 0;
};

class SystemSongPositionPointerEvent : public EventNode {
public:
    SystemSongPositionPointerEvent() { statusMask = 0xF2; }
    // The two 7-bit halves combine as msb * 128 + lsb: msb 1 and lsb 5 give position 133.
    SystemSongPositionPointerEvent(double position, std::uint8_t msb, std::uint8_t lsb)
        : SystemSongPositionPointerEvent() {
        this->position = position;
        this->msb = msb;
        this->lsb = lsb;
    }
    std::uint8_t msb = 0;   // high 7 bits of the position
    std::uint8_t lsb = 0;   // low 7 bits
};

class SystemSongSelectEvent : public EventNode {
public:
    SystemSongSelectEvent() { statusMask = 0xF3; }
    SystemSongSelectEvent(double position, std::uint8_t value) : SystemSongSelectEvent() {
        this->position = position;
        this->value = value;
    }
    std::uint8_t value = 0;   // song number
};

// The data-less system messages differ only in their status byte.
template <std::uint8_t Status>
class SystemStatusOnlyEvent : public EventNode {
public:
    SystemStatusOnlyEvent() { statusMask = Status; }
    // explicit so that a bare double never converts implicitly into an event.
    explicit SystemStatusOnlyEvent(double position) : SystemStatusOnlyEvent() { this->position = position; }
};

// Inherits both the default and the position constructor of the base.
class SystemTuneRequestEvent : public SystemStatusOnlyEvent<0xF6> {
public:
    using SystemStatusOnlyEvent::SystemStatusOnlyEvent;
};
class SystemClockEvent : public SystemStatusOnlyEvent<0xF8> {
public:
    using SystemStatusOnlyEvent::SystemStatusOnlyEvent;
};
class SystemStartEvent : public SystemStatusOnlyEvent<0xFA> {
public:
    using SystemStatusOnlyEvent::SystemStatusOnlyEvent;
};
class SystemContinueEvent : public SystemStatusOnlyEvent<0xFB> {
public:
    using SystemStatusOnlyEvent::SystemStatusOnlyEvent;
};
class SystemStopEvent : public SystemStatusOnlyEvent<0xFC> {
public:
    using SystemStatusOnlyEvent::SystemStatusOnlyEvent;
};
class SystemActiveSensingEvent : public SystemStatusOnlyEvent<0xFE> {
public:
    using SystemStatusOnlyEvent::SystemStatusOnlyEvent;
};
class SystemResetEvent : public SystemStatusOnlyEvent<0xFF> {
public:
    using SystemStatusOnlyEvent::SystemStatusOnlyEvent;
};
