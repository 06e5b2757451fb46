#pragma once
// Names for the MIDI bytes of the node model: status bytes, controller numbers
// and meta types as value types whose cases are their raw bytes.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// A value type over the cases of `Cases::Case`; equality and hashing go by the raw byte.
template <class Cases>
class ByteEnum : public Cases {
public:
    using Case = typename Cases::Case;
    constexpr ByteEnum(Case value) : raw_(value) {}
    constexpr std::uint8_t rawValue() const { return raw_; }
    friend constexpr bool operator==(ByteEnum a, ByteEnum b) { return a.raw_ == b.raw_; }

private:
    std::uint8_t raw_;
};

struct MIDIStatusCases {
    // Channel voice cases carry their status byte with the channel bits clear.
    enum Case : std::uint8_t {
        NoteOff = 0x80, NoteOn = 0x90, PolyPressure = 0xA0, ControlChange = 0xB0, ProgramChange = 0xC0,
        ChannelPressure = 0xD0, PitchBend = 0xE0, SysEx = 0xF0, MidiTimeCode = 0xF1, SongPosition = 0xF2,
        SongSelect = 0xF3, _0x4F = 0xF4, _0x5F = 0xF5, TuneRequest = 0xF6, EOX = 0xF7, Sync = 0xF8,
        _0xF9 = 0xF9, Start = 0xFA, Continue = 0xFB, Stop = 0xFC, _0xFD = 0xFD, ActiveSensing = 0xFE,
        SystemReset = 0xFF
    };
};

class MIDIStatus : public ByteEnum<MIDIStatusCases> {
public:
    using ByteEnum::ByteEnum;
    static std::optional<MIDIStatus> fromRawValue(std::uint8_t rawValue);
    // Exact match on the byte (nothing masked): 0x91 is "Unknown MIDI Status".
    std::string getName(std::uint8_t number) const;
    std::string getHex(MIDIStatus number) const;   // "0x90"
};

struct MIDIControllersCases {
    // Controller numbers 0x2A to 0x39 have no case.
    enum Case : std::uint8_t {
        BankSelectMSB = 0x00, ModulationWheel, BreathController, _0x03, FootControllerMSB, PortamentoTimeMSB,
        DataEntry, MainVolume, Balance, _0x09, Panorama, Expression, EffectControl1, EffectControl2, _0x0E,
        _0x0F, GeneralPurpose1, GeneralPurpose2, GeneralPurpose3, GeneralPurpose4, _0x14, _0x15, _0x16, _0x17,
        _0x18, _0x19, _0x1A, _0x1B, _0x1C, _0x1D, _0x1E, _0x1F, BankSelectLSB, _0x21, _0x22, _0x23, _0x24,
        _0x25, _0x26, _0x27, _0x28, _0x29,
        _0x3A = 0x3A, _0x3B, _0x3C, _0x3D, _0x3E, _0x3F, Hold1, Portamento, Sostenuto, SoftPedal,
        LegatoFootSwitch, Hold2, SoundController1, SoundController2, SoundController3, SoundController4,
        SoundController5, SoundController6, SoundController7, SoundController8, SoundController9,
        SoundController10, GeneralPurpose5, GeneralPurpose6, GeneralPurpose7, GeneralPurpose8,
        PortamentoControl, _0x55, _0x56, _0x57, _0x58, _0x59, _0x5A, Effect1Depth, Effect2Depth, Effect3Depth,
        Effect4Depth, Effect5Depth, DataIncrement, DataDecrement, NRPN_LSB, NRPN_MSB, RPN_LSB, RPN_MSB, _0x66,
        _0x67, _0x68, _0x69, _0x6A, _0x6B, _0x6C, _0x6D, _0x6E, _0x6F, _0x70, _0x71, _0x72, _0x73, _0x74,
        _0x75, _0x76, _0x77, AllSoundsOff, ResetControllers, LocalControl, AllNotesOff, OmniOff, OmniOn,
        MonoOn, PolyOn
    };
};

class MIDIControllers : public ByteEnum<MIDIControllersCases> {
public:
    using ByteEnum::ByteEnum;
    static std::optional<MIDIControllers> fromRawValue(std::uint8_t rawValue);
    // Unnamed numbers give "Controller " and the number ("Controller 42").
    std::string getName(std::uint8_t number) const;
    std::string getHex(MIDIControllers number) const;   // "0x40"
};

struct METATagsCases {
    // Declaration order, not byte order. The 0xF0 to 0xF3 and 0xFF cases are the
    // system's own kinds, not file meta types.
    enum Case : std::uint8_t {
        META_SEQUENCENUMBER = 0x00, META_TEXTf = 0x01, META_COPYRIGHT = 0x02, META_TRACKNAME = 0x03,
        META_INSTRUMENTNAME = 0x04, META_LYRICS = 0x05, META_MARKER = 0x06, META_CUEPOINT = 0x07,
        META_PROGRAMNAME = 0x08, META_DEVICENAME = 0x09, META_CHANNELPREFIX = 0x20, META_MIDIPORT = 0x21,
        META_EOT = 0x2F, META_SETTEMPO = 0x51, META_SMTPOFFSET = 0x54, META_TIMESIGNATURE = 0x58,
        META_KEYSIGNATURE = 0x59, META_SPECIFIC = 0x7F, META_SYSEX = 0xF0, META_UNKNOWN = 0xFF,
        META_EXTENDEDNOTE = 0xF1, META_AUPARAMETER = 0xF2, META_AUPRESET = 0xF3
    };
};

class METATags : public ByteEnum<METATagsCases> {
public:
    using ByteEnum::ByteEnum;
    static std::optional<METATags> fromRawValue(std::uint8_t rawValue);
    // 0xFF and bytes without a case give "Meta Unknown".
    std::string getName(std::uint8_t number) const;
};

template <class Cases>
struct std::hash<ByteEnum<Cases>> {
    std::size_t operator()(ByteEnum<Cases> value) const noexcept { return value.rawValue(); }
};
template <>
struct std::hash<MIDIStatus> : std::hash<ByteEnum<MIDIStatusCases>> {};
template <>
struct std::hash<MIDIControllers> : std::hash<ByteEnum<MIDIControllersCases>> {};
template <>
struct std::hash<METATags> : std::hash<ByteEnum<METATagsCases>> {};
