#pragma once
// Render-time types shared by hosts and audio units: status codes, time stamps,
// buffer lists, render events and the blocks a host hands to a unit.
// C layout: a host and the plug-in exchange these as raw memory.

#include <cstddef>
#include <cstdint>
#include <functional>

using OSStatus = std::int32_t;
using AUAudioUnitStatus = OSStatus;
using NSInteger = std::int64_t;
using AUAudioFrameCount = std::uint32_t;
using AUAudioChannelCount = std::uint32_t;
using AVAudioFrameCount = std::uint32_t;
using AVAudioChannelCount = std::uint32_t;
using AUEventSampleTime = std::int64_t;
using AUParameterAddress = std::uint64_t;
using AUValue = float;
using AudioUnitRenderActionFlags = std::uint32_t;
using MIDITimeStamp = std::uint64_t;

constexpr OSStatus noErr = 0;
constexpr OSStatus fnfErr = -43; // file not found
constexpr OSStatus memFullErr = -108; // not enough memory
constexpr OSStatus kAudioUnitErr_TooManyFramesToProcess = -10874;
constexpr OSStatus kAudioUnitErr_NoConnection = -10876;
constexpr OSStatus kAudioUnitErr_Uninitialized = -10867;
constexpr OSStatus kAudioUnitErr_InvalidProperty = -10879;
constexpr OSStatus kAudioUnitErr_InvalidParameter = -10878;
constexpr OSStatus kAudioUnitErr_FormatNotSupported = -10868;
constexpr OSStatus kAudioUnitErr_InvalidPropertyValue = -10851;
constexpr OSStatus kAudioComponentErr_InstanceInvalidated = -66749;
constexpr OSStatus kAudioUnitErr_PresetNotFound = -66742; // what a missing user preset answers

// Events scheduled "as soon as possible" carry this sample time.
constexpr AUEventSampleTime AUEventSampleTimeImmediate = static_cast<AUEventSampleTime>(0xFFFFFFFF00000000LL);

// A time stamp's sample time as an event sample time: truncated toward zero, held at the ends of
// the signed 64-bit range beyond them, and ifNotFinite for a value that is no finite number (the
// conversion itself would be undefined there).
constexpr AUEventSampleTime eventSampleTimeFrom(double sampleTime, AUEventSampleTime ifNotFinite) {
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (!(sampleTime - sampleTime == 0.0)) return ifNotFinite; // NaN or infinite
    if (sampleTime >= limit) return INT64_MAX;
    if (sampleTime < -limit) return INT64_MIN;
    return static_cast<AUEventSampleTime>(sampleTime);
}

// ---------------------------------------------------------------------------
// Time stamps

struct SMPTETime {
    std::int16_t mSubframes;
    std::int16_t mSubframeDivisor;
    std::uint32_t mCounter;
    std::uint32_t mType;
    std::uint32_t mFlags;
    std::int16_t mHours;
    std::int16_t mMinutes;
    std::int16_t mSeconds;
    std::int16_t mFrames;
};
static_assert(sizeof(SMPTETime) == 24);

enum : std::uint32_t {
    kAudioTimeStampSampleTimeValid = 1u << 0,
    kAudioTimeStampHostTimeValid = 1u << 1,
    kAudioTimeStampRateScalarValid = 1u << 2,
    kAudioTimeStampWordClockTimeValid = 1u << 3,
    kAudioTimeStampSMPTETimeValid = 1u << 4,
};

struct AudioTimeStamp {
    double mSampleTime;
    std::uint64_t mHostTime;
    double mRateScalar;
    std::uint64_t mWordClockTime;
    SMPTETime mSMPTETime;
    std::uint32_t mFlags;
    std::uint32_t mReserved;
};
static_assert(sizeof(AudioTimeStamp) == 64);
static_assert(offsetof(AudioTimeStamp, mSMPTETime) == 32);
static_assert(offsetof(AudioTimeStamp, mFlags) == 56);

// ---------------------------------------------------------------------------
// Buffer lists

struct AudioBuffer {
    std::uint32_t mNumberChannels;
    std::uint32_t mDataByteSize;
    void* mData;
};
static_assert(sizeof(AudioBuffer) == 16);
static_assert(offsetof(AudioBuffer, mData) == 8);

// Variable length: mNumberBuffers entries follow from mBuffers on. Make lists
// with more than one buffer through AudioBufferListStorage (AudioBufferListStorage.h).
struct AudioBufferList {
    std::uint32_t mNumberBuffers;
    AudioBuffer mBuffers[1];
};
static_assert(offsetof(AudioBufferList, mBuffers) == 8);
static_assert(sizeof(AudioBufferList) == 24);

// ---------------------------------------------------------------------------
// Render events

enum class AURenderEventType : std::uint8_t {
    Parameter = 1,
    ParameterRamp = 2,
    MIDI = 8,
    MIDISysEx = 9,
    MIDIEventList = 10,
};
constexpr AURenderEventType AURenderEventParameter = AURenderEventType::Parameter;
constexpr AURenderEventType AURenderEventParameterRamp = AURenderEventType::ParameterRamp;
constexpr AURenderEventType AURenderEventMIDI = AURenderEventType::MIDI;
constexpr AURenderEventType AURenderEventMIDISysEx = AURenderEventType::MIDISysEx;
constexpr AURenderEventType AURenderEventMIDIEventList = AURenderEventType::MIDIEventList;

union AURenderEvent;

struct AURenderEventHeader {
    AURenderEvent* next;
    AUEventSampleTime eventSampleTime;
    AURenderEventType eventType;
    std::uint8_t reserved;
};
static_assert(sizeof(AURenderEventHeader) == 24);

struct AUParameterEvent {
    AURenderEvent* next;
    AUEventSampleTime eventSampleTime;
    AURenderEventType eventType;
    std::uint8_t reserved[3];
    AUAudioFrameCount rampDurationSampleFrames;
    AUParameterAddress parameterAddress;
    AUValue value;
};
static_assert(offsetof(AUParameterEvent, rampDurationSampleFrames) == 20);
static_assert(offsetof(AUParameterEvent, parameterAddress) == 24);
static_assert(offsetof(AUParameterEvent, value) == 32);
static_assert(sizeof(AUParameterEvent) == 40);

// One MIDI message; SysEx events (type 9) may carry more bytes than the three
// held here: the rest follows the record in the same block of memory.
struct AUMIDIEvent {
    AURenderEvent* next;
    AUEventSampleTime eventSampleTime;
    AURenderEventType eventType;
    std::uint8_t reserved;
    std::uint16_t length;
    std::uint8_t cable;
    std::uint8_t data[3];
};
static_assert(sizeof(AUMIDIEvent) == 24);
static_assert(offsetof(AUMIDIEvent, next) == 0);
static_assert(offsetof(AUMIDIEvent, eventSampleTime) == 8);
static_assert(offsetof(AUMIDIEvent, eventType) == 16);
static_assert(offsetof(AUMIDIEvent, reserved) == 17);
static_assert(offsetof(AUMIDIEvent, length) == 18);
static_assert(offsetof(AUMIDIEvent, cable) == 20);
static_assert(offsetof(AUMIDIEvent, data) == 21);

// Universal MIDI packets (the MIDI 2.0 event list form, type 10).
struct MIDIEventPacket {
    MIDITimeStamp timeStamp;
    std::uint32_t wordCount;
    std::uint32_t words[64];
};

struct MIDIEventList {
    std::int32_t protocol;
    std::uint32_t numPackets;
    MIDIEventPacket packet[1];
};

struct AUMIDIEventList {
    AURenderEvent* next;
    AUEventSampleTime eventSampleTime;
    AURenderEventType eventType;
    std::uint8_t reserved;
    std::uint8_t cable;
    MIDIEventList eventList;
};

union AURenderEvent {
    AURenderEventHeader head;
    AUParameterEvent parameter;
    AUMIDIEvent MIDI;
    AUMIDIEventList MIDIEventsList;
};

// ---------------------------------------------------------------------------
// Blocks a host hands to a unit. They are stored once; calling a stored block
// copies nothing and does not allocate, so the render thread may call them.

using AUMIDIOutputEventBlock =
    std::function<OSStatus(AUEventSampleTime eventSampleTime, std::uint8_t cable, NSInteger length,
                           const std::uint8_t* midiBytes)>;

using AURenderPullInputBlock =
    std::function<AUAudioUnitStatus(AudioUnitRenderActionFlags* actionFlags, const AudioTimeStamp* timestamp,
                                    AUAudioFrameCount frameCount, NSInteger inputBusNumber,
                                    AudioBufferList* inputData)>;

using AUHostMusicalContextBlock =
    std::function<bool(double* currentTempo, double* timeSignatureNumerator, NSInteger* timeSignatureDenominator,
                       double* currentBeatPosition, NSInteger* sampleOffsetToNextBeat,
                       double* currentMeasureDownbeatPosition)>;

using AUHostTransportStateFlags = std::uint32_t;
enum : AUHostTransportStateFlags {
    AUHostTransportStateChanged = 1,
    AUHostTransportStateMoving = 2,
    AUHostTransportStateRecording = 4,
    AUHostTransportStateCycling = 8,
};

using AUHostTransportStateBlock =
    std::function<bool(AUHostTransportStateFlags* transportStateFlags, double* currentSamplePosition,
                       double* cycleStartBeatPosition, double* cycleEndBeatPosition)>;

using AUScheduleMIDIEventBlock =
    std::function<void(AUEventSampleTime eventSampleTime, std::uint8_t cable, NSInteger length,
                       const std::uint8_t* midiBytes)>;

// The render call of a unit, as hosts see it (the pull block may be empty).
using AURenderBlock =
    std::function<AUAudioUnitStatus(AudioUnitRenderActionFlags* actionFlags, const AudioTimeStamp* timestamp,
                                    AUAudioFrameCount frameCount, NSInteger outputBusNumber,
                                    AudioBufferList* outputData, const AURenderEvent* realtimeEventListHead,
                                    const AURenderPullInputBlock* pullInputBlock)>;
using AUInternalRenderBlock = AURenderBlock;
