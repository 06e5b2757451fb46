#pragma once
// A sequence of sixteen tracks, track i holding MIDI channel i, into which
// recorded MIDI is written event by event through the event factory; note-ons
// are paired with their note-offs here, so every recorded note becomes one note
// event with a duration. Fed either with render events stamped in samples
// (sample mode, what the recorder unit uses) or live through start/noteOn/noteOff
// against a clock (wall-clock mode). Made with MIDISequence::make<MIDIRecorder>();
// its sixteen tracks are made as the sixteen-channel sequence makes them.
//
// Threads: no lock and no queue; one caller at a time. The factory tells a
// delegate (none unless a caller sets one) on the main run loop.

#include "midi/sequence/MIDISequence16.h"
#include "support/LineBudget.h"

#include <cstdint>
#include <functional>
#include <vector>

class MIDIRecorder : public MIDISequence16 {
public:
    // One open note (note-on seen, note-off not yet).
    class Note {
    public:
        Note() = default;
        std::uint8_t number = 0;
        std::uint8_t channel = 0;
        std::uint8_t velocity = 0;
        std::uint8_t release = 0;
        double position = 0.0; // beats
        double duration = 0.0; // beats; 0 while open
        std::int64_t samplePosition = 0; // sample mode: the note-on's time as received
        std::int64_t sampleDuration = 0;
    };

    // Seconds since 1970; tests put a clock of their own in its place.
    using WallClock = std::function<double()>;
    static double systemSeconds();

    const std::vector<Note>& getNotes() const { return notes; }
    bool getIsStarted() const { return isStarted; }

    // -- Wall-clock mode -------------------------------------------------------
    void setWallClock(WallClock clock) { wallClock = std::move(clock); }
    virtual void setBeatPosition(double position);
    virtual void start();
    virtual void pause();
    virtual void stop();
    // Empties the node tree; the music tracks are not touched.
    virtual void reset();
    double getStartTime() const { return startTime; }
    double getStartPosition() const { return startPosition; }
    double getBeatsFactor() const { return beatsFactor; }
    virtual double getCurrentPositionInBeats();
    virtual void noteOn(std::uint8_t channel, std::uint8_t note, std::uint8_t velocity);
    // Closes every open note of its channel and key.
    virtual void noteOff(std::uint8_t channel, std::uint8_t note, std::uint8_t velocity);
    virtual void controller(std::uint8_t channel, std::uint8_t number, std::uint8_t value);

    // -- Tempo -------------------------------------------------------------------
    double getTempoFactor() const { return tempoFactor; }
    double getTempoValue() const { return tempo; }
    // Kept within 0.1 to 10.0.
    virtual void setTempofactor(double value);
    // Stored within 12 to 1200 bpm, the factor follows (tempo / 120), and the
    // tempo track receives the value as given.
    void setTempo(double value) override;

    // -- Sample mode -------------------------------------------------------------
    // Sample positions count from here. Not finite → 0; beyond Int64 → its end.
    virtual void setStartPosition(double sampletime);
    // Half the rate makes one beat (120 bpm at the take's own speed); 48000 until set.
    void setSamplerate(double samplerate);
    double getSamplesPerBeat() const { return samplesPerBeat; }
    // The position of the file tick nearest the sample time (TickClock, 480 ticks a beat).
    virtual double samplesToBeats(std::int64_t samplePosition);
    virtual void noteOnAtSamplePosition(std::uint8_t channel, std::uint8_t note, std::uint8_t velocity,
                                        std::int64_t position);
    // Closes the oldest open note of its channel and key.
    virtual void noteOffAtSamplePosition(std::uint8_t channel, std::uint8_t note, std::uint8_t velocity,
                                         std::int64_t position);
    virtual void controllerAtSamplePosition(std::uint8_t channel, std::uint8_t number, std::uint8_t value,
                                            std::int64_t position);
    virtual void aftertouchAtSamplePosition(std::uint8_t channel, std::uint8_t number, std::uint8_t value,
                                            std::int64_t position);
    virtual void pitchWheelAtSamplePosition(std::uint8_t channel, std::uint8_t number, std::uint8_t value,
                                            std::int64_t position);
    virtual void polyPressureAtSamplePosition(std::uint8_t channel, std::uint8_t number, std::uint8_t value,
                                              std::int64_t position);
    virtual void programChangeAtSamplePosition(std::uint8_t channel, std::uint8_t number, std::uint8_t value,
                                               std::int64_t position);
    virtual void sysexAtSamplePosition(std::int64_t length, const std::vector<std::uint8_t>& data,
                                       std::int64_t position);
    virtual void metaAtSamplePosition(std::int64_t length, const std::vector<std::uint8_t>& data,
                                      std::int64_t position, std::uint8_t type);
    // Dispatches one render event by its status byte.
    virtual void addAUMIDIEvent(const AUMIDIEventEx& event);
    // Each event in list order; the list is not sorted here.
    virtual void addAUMIDIEvents(const std::vector<AUMIDIEventExRef>& events);
    // Ends a run of dropped-note warnings: one line counts those left out.
    void closeNoteWarnings();

protected:
    MIDIRecorder() = default;

private:
    // False (after the warning line) while no take runs.
    bool acceptsEvents() const;
    // Beats of a sample position counted from startPosition.
    double relativeBeats(std::int64_t position);

    std::vector<Note> notes;
    // A take of thousands of unusable notes warns about the first few and counts the rest.
    LineBudget zeroLengthLines;
    LineBudget unmatchedOffLines;
    bool isStarted = false;
    double startTime = 0.0;
    double startPosition = 0.0;
    double beatsFactor = 2.0;
    double samplesPerBeat = 24000.0;
    double tempoFactor = 1.0;
    double tempo = 120.0;
    WallClock wallClock = &MIDIRecorder::systemSeconds;
};
