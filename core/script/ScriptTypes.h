#pragma once
// The plain value types that scripts see as "MIDIMessage", "ParameterEvent" and
// "Parameter". The kernel's slot arrays and the audio engine object hold them by
// value; copying one copies its bytes and none of them owns anything.

#include <cstdint>
#include <cstring>
#include <string>

// Where the current script stands, as a host sees it after rendering.
enum class ScriptRunState {
    Running,  // built, created, and no call has failed
    Pending,  // loaded but not yet taken over by a render cycle
    NotBuilt, // the script asked for last did not build (one that ran before may still run), or no engine
    Stopped,  // switched off: the create or a process call failed or ran too long
};

// The unit's own property through which a host that loaded it reads the
// ScriptRunState (an std::int32_t, global scope, element 0). Custom properties
// start at 64000.
constexpr std::uint32_t kOrnitoneProperty_ScriptRunState = 64000;

// One short MIDI message with its time. A slot whose first byte is 0 is free.
struct ScriptMIDIMessage {
    uint8_t _data0 = 0;
    uint8_t _data1 = 0;
    uint8_t _data2 = 0;
    uint8_t _reserved = 0; // never shown to scripts, but copied with the rest
    int64_t _sampletime = -1;

    bool IsEmpty() const { return _data0 == 0; }

    uint8_t GetData0() const { return _data0; }
    uint8_t GetData1() const { return _data1; }
    uint8_t GetData2() const { return _data2; }
    int64_t GetSampletime() const { return _sampletime; }
    void SetData0(uint8_t value) { _data0 = value; }
    void SetData1(uint8_t value) { _data1 = value; }
    void SetData2(uint8_t value) { _data2 = value; }
    void SetSampletime(int64_t value) { _sampletime = value; }
};

// One change of one parameter. A slot whose address is negative is free.
struct ScriptParameterEvent {
    float _value = 0.0f;
    int32_t _address = -1;
    int64_t _sampletime = 0;

    bool IsEmpty() const { return _address < 0; }

    float GetValue() const { return _value; }
    int32_t GetAddress() const { return _address; }
    int64_t GetSampletime() const { return _sampletime; }
    void SetValue(float value) { _value = value; }
    void SetAddress(int32_t value) { _address = value; }
    void SetSampletime(int64_t value) { _sampletime = value; }
};

// One of the 128 script parameters. The name is a fixed, NUL-terminated field so
// the record stays plain data that the script engine may copy byte for byte.
struct ScriptParameter {
    static constexpr size_t MAX_NAME_LENGTH = 128;

    float _min = 0.0f;
    float _max = 1.0f;
    float _value = 0.0f;
    int32_t _address = 0;
    char _name[MAX_NAME_LENGTH + 1];

    // Sets the four numbers only; whoever makes a parameter zeroes the record first.
    ScriptParameter() {}

    float GetMin() const { return _min; }
    float GetMax() const { return _max; }
    float GetValue() const { return _value; }
    int32_t GetAddress() const { return _address; }
    void SetValue(float value) { _value = value; }

    std::string GetName() const { return std::string(_name, ::strnlen(_name, MAX_NAME_LENGTH)); }
    // A name of 1 to 128 bytes is kept whole; anything else leaves the name empty.
    // Taken by value: the script passes a string value, which the wrapper hands over as such.
    void SetName(std::string name) {
        std::memset(_name, 0, sizeof(_name));
        if (!name.empty() && name.size() <= MAX_NAME_LENGTH)
            std::memcpy(_name, name.data(), name.size());
    }
};
