// Music players: the playback plan read from a sequence, the playback thread
// and the transport calls.

#include "platform/sequence/MusicPlayer.h"
#include "platform/audio/MIDIMessageLength.h"

#include "platform/sequence/MusicSequenceTestHooks.h"
#include "platform/sequence/SequenceCalls.h"
#include "platform/sequence/SequenceStore.h"
#include "platform/sequence/TempoMap.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>

namespace musicsequence {

namespace {

// Stands for "no limit" in plan passes and "no deadline" when nothing more is due.
constexpr double INF = std::numeric_limits<double>::infinity();
// Beats within this distance of the present count as due: clock times computed
// from beats and back need not meet exactly.
constexpr double DUE_SLACK = 1e-9;

// Only these three kinds reach a sink; buildPlan drops every other kind.
bool sendable(MusicEventType type) {
    return type == kMusicEventType_MIDINoteMessage || type == kMusicEventType_MIDIChannelMessage ||
           type == kMusicEventType_MIDIRawData;
}

struct TrackPlan {
    std::vector<StoredEvent> events; // sendable kinds only, by time
    double offset = 0.0;
    double loopDuration = 0.0; // 0: no loop
    std::int32_t loops = 0;    // passes of the loop; 0 or less: endless
    std::shared_ptr<MIDISink> sink;
};

struct PlayPlan {
    std::vector<TrackPlan> tracks; // the audible tracks that have somewhere to send
    TempoMap tempo;
};

// A snapshot of the sequence: events are copied, so edits made later are not heard until the next
// build. A muted track is left out even when soloed; once any track is soloed, only the soloed
// ones play. Tracks with neither their own nor a default sink are dropped.
std::shared_ptr<const PlayPlan> buildPlan(const SequenceData& data) {
    auto plan = std::make_shared<PlayPlan>();
    plan->tempo = TempoMap(*data.tempoTrack);
    const bool anySolo = std::any_of(data.tracks.begin(), data.tracks.end(), [](const auto& t) { return t->soloed; });
    for (const auto& track : data.tracks) {
        if (track->muted || (anySolo && !track->soloed)) continue;
        TrackPlan t;
        t.sink = track->destination ? track->destination : data.defaultDestination;
        if (!t.sink) continue;
        for (const auto& e : track->events)
            if (sendable(e.type) && e.hasRecord()) t.events.push_back(e);
        t.offset = track->offsetTime;
        t.loopDuration = track->loopInfo.loopDuration;
        t.loops = track->loopInfo.numberOfLoops;
        plan->tracks.push_back(std::move(t));
    }
    return plan;
}

// A message ready for its sink: up to three bytes travel inline in `bytes`, and `longBytes` is
// filled only for longer raw data, which send() then prefers.
struct Outgoing {
    std::shared_ptr<MIDISink> sink;
    double beat;
    std::uint32_t length;
    std::uint8_t bytes[3];
    std::vector<std::uint8_t> longBytes; // raw data longer than three bytes
};

// A note-off waiting to be sent at beat `off`, already built as three bytes.
struct Sounding {
    double off;
    std::shared_ptr<MIDISink> sink;
    std::uint8_t bytes[3];
};

// run() and stop() call this only after releasing `mutex`, so a sink's receive never runs under
// the player's shared lock.
void send(const std::vector<Outgoing>& messages) {
    for (const auto& m : messages)
        m.sink->receive(m.beat, m.longBytes.empty() ? m.bytes : m.longBytes.data(), m.length);
}

} // namespace

// Lock order is `control` then `mutex`; the playback thread takes only `mutex`, so a call holding
// `control` can join the thread without deadlock.
class PlayerData {
public:
    ~PlayerData();

    // Serialises the calls; held across joins. The playback thread never takes it.
    std::mutex control;
    // What the calls and the playback thread share.
    std::mutex mutex;
    std::shared_ptr<MusicPlayerClock> clock;
    MusicSequence sequence;
    std::shared_ptr<const PlayPlan> plan;
    bool disposed = false;
    bool playing = false;
    bool quit = false;
    // While playing, the current beat comes from these anchors; for example anchorClock 100,
    // anchorSeconds 2, rate 2 and now 101 give sequence second 4, which the tempo map turns into
    // beats.
    double time = 0.0;        // beats; while playing, where playback started
    double anchorClock = 0.0; // clock time of `time`
    double anchorSeconds = 0.0; // sequence seconds of `time`
    double rate = 1.0;
    double delivered = 0.0;   // everything up to here went out
    // True only right after start, so an event exactly at the start beat goes out; afterwards each
    // window is (delivered, upTo].
    bool deliveredInclusive = false; // whether `delivered` itself still lies ahead
    std::vector<Sounding> sounding;
    // run() reads this before unlocking and waits until it changes, so an interrupt that arrives
    // between the unlock and the wait still wakes the thread.
    std::atomic<std::uint64_t> interrupts{0};
    std::thread thread;

    double currentBeatLocked(double now) const {
        if (!playing || !plan) return time;
        return plan->tempo.beatsForSeconds(anchorSeconds + (now - anchorClock) * rate);
    }
    bool sequenceGoneLocked() const {
        const auto& data = MusicSequenceAccess::data(sequence);
        return !data || data->disposed.load();
    }
    // The counter is bumped before notify(), as the clock's contract requires of whoever makes the
    // wait's predicate true.
    void interrupt() {
        interrupts.fetch_add(1);
        clock->notify();
    }

    void run();
    void collect(double upTo, std::vector<Outgoing>& out);
    double nextDue() const;
    void takeNoteOffs(double upTo, std::vector<Outgoing>& out);

    // Callers hold `control`.
    OSStatus start();
    void stop();
};

// The thread's lambda captures `this`, so stop() must join it before any member is destroyed.
PlayerData::~PlayerData() {
    std::lock_guard guard(control);
    stop();
}

void PlayerData::takeNoteOffs(double upTo, std::vector<Outgoing>& out) {
    for (;;) {
        // Pending note-offs go out in ascending `off` order; among equal times min_element picks
        // the earliest pushed.
        auto it = std::min_element(sounding.begin(), sounding.end(),
                                   [](const Sounding& a, const Sounding& b) { return a.off < b.off; });
        if (it == sounding.end() || it->off > upTo) return;
        Outgoing m{it->sink, it->off, 3, {it->bytes[0], it->bytes[1], it->bytes[2]}, {}};
        out.push_back(std::move(m));
        sounding.erase(it);
    }
}

// Gathers every planned event whose beat falls in the delivery window, sorts them, and converts
// each to bytes, putting any note-offs that are due before it first. It then advances `delivered`
// to `upTo`.
void PlayerData::collect(double upTo, std::vector<Outgoing>& out) {
    struct Due {
        double beat;
        std::size_t track;
        std::size_t event;
    };
    std::vector<Due> due;
    const double from = delivered;
    auto inWindow = [&](double beat) {
        return (deliveredInclusive ? beat >= from : beat > from) && beat <= upTo;
    };
    for (std::size_t ti = 0; ti < plan->tracks.size(); ++ti) {
        const TrackPlan& t = plan->tracks[ti];
        const auto& ev = t.events;
        // Events of one pass whose track time lies in [lo, hi].
        auto pass = [&](double base, double lo, double hi, double limit) {
            auto first = std::lower_bound(ev.begin(), ev.end(), lo - DUE_SLACK,
                                          [](const StoredEvent& e, double v) { return e.time < v; });
            // `limit` caps a looped pass at the loop length, so events at or after L in a looping
            // track never play; without a loop it is INF.
            for (auto it = first; it != ev.end() && it->time <= hi + DUE_SLACK && it->time < limit; ++it)
                if (inWindow(base + it->time)) due.push_back({base + it->time, ti, std::size_t(it - ev.begin())});
        };
        if (t.loopDuration <= 0.0) {
            pass(t.offset, from - t.offset, upTo - t.offset, INF);
            continue;
        }
        const double L = t.loopDuration;
        // Starts one pass before the one holding `from` (offset 0, L 4, from 9.5: floor(2.375) - 1
        // = 1); inWindow drops anything already delivered, and the clamp at 0 means no pass runs
        // before the offset.
        double kFirst = std::max(0.0, std::floor((from - t.offset) / L) - 1.0);
        double kLast = std::floor((upTo - t.offset) / L);
        // With a positive count, passes 0 to loops - 1 play: loops 2 allows k up to 1.
        if (t.loops > 0) kLast = std::min(kLast, double(t.loops - 1));
        for (double k = kFirst; k <= kLast; k += 1.0) {
            const double base = t.offset + k * L;
            pass(base, from - base, upTo - base, L);
        }
    }
    // Equal beats are ordered by track index, then by the event's place in its track, so the
    // output order is the same on every run.
    std::sort(due.begin(), due.end(), [](const Due& a, const Due& b) {
        if (a.beat != b.beat) return a.beat < b.beat;
        if (a.track != b.track) return a.track < b.track;
        return a.event < b.event;
    });
    for (const Due& d : due) {
        // A note-off due at or before this beat goes out first, so a note that ends where the same
        // note starts again is released before its new note-on.
        takeNoteOffs(d.beat, out);
        const TrackPlan& t = plan->tracks[d.track];
        const StoredEvent& e = t.events[d.event];
        Outgoing m{t.sink, d.beat, 0, {0, 0, 0}, {}};
        if (e.type == kMusicEventType_MIDINoteMessage && e.size() >= sizeof(MIDINoteMessage)) {
            MIDINoteMessage note;
            std::memcpy(&note, e.bytes(), sizeof note);
            // Masking keeps the channel in the status nibble and the note and velocities under
            // 0x80, so a malformed record cannot produce a status byte in a data position.
            const std::uint8_t channel = note.channel & 0x0F;
            m.length = 3;
            m.bytes[0] = std::uint8_t(0x90 | channel);
            m.bytes[1] = note.note & 0x7F;
            m.bytes[2] = note.velocity & 0x7F;
            // A missing, negative or non-finite duration makes the note-off due at the note-on's
            // own beat, and it is sent after the note-on at the next takeNoteOffs.
            const double duration = std::isfinite(note.duration) && note.duration > 0.0f ? note.duration : 0.0;
            sounding.push_back({d.beat + duration, t.sink,
                                {std::uint8_t(0x80 | channel), std::uint8_t(note.note & 0x7F),
                                 std::uint8_t(note.releaseVelocity & 0x7F)}});
        } else if (e.type == kMusicEventType_MIDIChannelMessage && e.size() >= sizeof(MIDIChannelMessage)) {
            MIDIChannelMessage message;
            std::memcpy(&message, e.bytes(), sizeof message);
            // The sink is handed only m.length bytes, even though all three are filled.
            m.length = midiRecordLength(message.status, message.data1);
            m.bytes[0] = message.status;
            m.bytes[1] = message.data1;
            m.bytes[2] = message.data2;
        } else if (e.type == kMusicEventType_MIDIRawData && e.size() >= offsetof(MIDIRawData, data)) {
            std::uint32_t length;
            std::memcpy(&length, e.bytes(), sizeof length);
            // The declared length is cut to what the record actually holds after its header: a
            // claim of 10 bytes with 6 stored sends 6.
            length = std::min<std::uint32_t>(length, e.size() - std::uint32_t(offsetof(MIDIRawData, data)));
            if (length == 0) continue;
            const std::uint8_t* data = e.bytes() + offsetof(MIDIRawData, data);
            m.length = length;
            if (length <= 3) std::memcpy(m.bytes, data, length);
            else m.longBytes.assign(data, data + length);
        } else {
            continue;
        }
        out.push_back(std::move(m));
    }
    // Note-offs due later in the window than the last event are flushed here, and the next window
    // excludes `upTo`.
    takeNoteOffs(upTo, out);
    delivered = upTo;
    deliveredInclusive = false;
}

// Finds the earliest beat strictly after `delivered` at which something becomes due: a pending
// note-off or a planned event. Returns INF when nothing remains, which run() turns into an untimed
// wait.
double PlayerData::nextDue() const {
    double next = INF;
    for (const auto& s : sounding) next = std::min(next, s.off);
    for (const TrackPlan& t : plan->tracks) {
        const auto& ev = t.events;
        auto firstAfter = [&](double base, double limit) {
            auto it = std::upper_bound(ev.begin(), ev.end(), delivered - base,
                                       [](double v, const StoredEvent& e) { return v < e.time; });
            while (it != ev.end() && it->time < limit && !(base + it->time > delivered)) ++it;
            return (it != ev.end() && it->time < limit) ? base + it->time : INF;
        };
        if (t.loopDuration <= 0.0) {
            next = std::min(next, firstAfter(t.offset, INF));
            continue;
        }
        const double L = t.loopDuration;
        // Checks the pass holding `delivered` and then the one after it. With offset 0, L 4 and
        // delivered 5, k is 1, and pass 1 (base 4) looks for track times after 1.
        const double k = std::max(0.0, std::floor((delivered - t.offset) / L));
        for (double pass = k; pass <= k + 1.0; pass += 1.0) {
            // Passes beyond a finite loop count hold nothing, so they are not searched.
            if (t.loops > 0 && pass > double(t.loops - 1)) break;
            const double found = firstAfter(t.offset + pass * L, L);
            if (found < INF) {
                next = std::min(next, found);
                break;
            }
        }
    }
    return next;
}

// Loops until `quit`. Each round sends what is due by now and converts the next due beat to a
// clock deadline: with anchorClock 100, anchorSeconds 2, the next event at second 4 and rate 2, it
// sleeps until 101. Sends happen with `mutex` released.
void PlayerData::run() {
    std::vector<Outgoing> out;
    std::unique_lock lock(mutex);
    while (!quit) {
        // Disposal of the sequence is noticed only when the thread wakes; `time` keeps the beat
        // reached, as after a stop.
        if (sequenceGoneLocked()) {
            // The sequence was disposed of under us: end like a stop.
            time = currentBeatLocked(clock->now());
            takeNoteOffs(INF, out);
            playing = false;
            lock.unlock();
            send(out);
            lock.lock();
            break;
        }
        // The slack lets an event be collected when its deadline has been reached but the beat
        // computed back from the clock lands a hair below it.
        collect(currentBeatLocked(clock->now()) + DUE_SLACK, out);
        const double nextBeat = nextDue();
        const double deadline = std::isfinite(nextBeat)
                                    ? anchorClock + (plan->tempo.secondsForBeats(nextBeat) - anchorSeconds) / rate
                                    : INF;
        const std::uint64_t seen = interrupts.load();
        lock.unlock();
        send(out);
        out.clear();
        clock->waitUntil(deadline, [&] { return interrupts.load() != seen; });
        lock.lock();
    }
    lock.unlock();
    // Called after the last use of `mutex`, as the last step, so a virtual clock stops counting
    // this thread only once it is really done.
    clock->threadFinished();
}

// Precondition: `control` is held. A thread that ended itself, or one whose sequence went away, is
// joined before a new one is made, because `thread` can hold only one.
OSStatus PlayerData::start() {
    bool gone;
    {
        std::lock_guard lock(mutex);
        gone = playing && sequenceGoneLocked();
    }
    // A thread that ended by itself, or one whose sequence went while it waited.
    if (gone || (thread.joinable() && !playing)) stop();
    if (playing) return noErr;
    SequenceData* data = nullptr;
    if (liveSequence(sequence, data) != noErr) return kAudioToolboxErr_InvalidPlayerState;
    // Built outside `mutex` on the caller's thread, so any plan left by preroll is replaced by one
    // read from the sequence as it is now.
    auto newPlan = buildPlan(*data);
    {
        std::lock_guard lock(mutex);
        plan = std::move(newPlan);
        playing = true;
        quit = false;
        anchorClock = clock->now();
        anchorSeconds = plan->tempo.secondsForBeats(time);
        delivered = time;
        deliveredInclusive = true;
        // The earlier stop already sent any note-offs that were still pending.
        sounding.clear();
    }
    // Registered before the thread exists, so a virtual clock cannot see it as settled before it
    // runs.
    clock->threadStarted();
    thread = std::thread([this] { run(); });
    return noErr;
}

void PlayerData::stop() {
    if (!thread.joinable()) return;
    {
        std::lock_guard lock(mutex);
        // When the thread ended on its own, `playing` is already false and `time` was set by
        // run().
        if (playing) time = currentBeatLocked(clock->now());
        quit = true;
    }
    interrupt();
    thread.join();
    std::vector<Outgoing> offs;
    {
        std::lock_guard lock(mutex);
        // With `quit` set and the thread joined, every remaining note-off is flushed, each stamped
        // with its own `off` beat, which may lie ahead of the stop.
        takeNoteOffs(INF, offs);
        playing = false;
    }
    send(offs);
}

} // namespace musicsequence

struct MusicPlayerAccess {
    static const std::shared_ptr<musicsequence::PlayerData>& data(const MusicPlayer& p) { return p.data_; }
    static MusicPlayer make(std::shared_ptr<musicsequence::PlayerData> data) {
        MusicPlayer p;
        p.data_ = std::move(data);
        return p;
    }
};

using musicsequence::PlayerData;

namespace {

// The player behind a handle with its calls serialised, or the refusal.
class Call {
public:
    // `control` is taken before `disposed` is read, so a dispose running at the same moment is
    // either fully done or not yet begun. A null or disposed player gives paramErr, and the lock
    // lasts as long as the Call.
    explicit Call(const MusicPlayer& handle) : data_(MusicPlayerAccess::data(handle).get()) {
        if (data_) lock_ = std::unique_lock(data_->control);
        if (!data_ || data_->disposed) status_ = paramErr;
    }
    OSStatus status() const { return status_; }
    PlayerData& operator*() const { return *data_; }
    PlayerData* operator->() const { return data_; }

private:
    PlayerData* data_;
    std::unique_lock<std::mutex> lock_;
    OSStatus status_ = noErr;
};

} // namespace

OSStatus NewMusicPlayerWithClock(MusicPlayer* outPlayer, std::shared_ptr<MusicPlayerClock> clock) {
    if (OSStatus s = musicsequence::injectedFailure("NewMusicPlayer")) return s;
    if (!outPlayer || !clock) return paramErr;
    auto data = std::make_shared<PlayerData>();
    data->clock = std::move(clock);
    *outPlayer = MusicPlayerAccess::make(std::move(data));
    return noErr;
}

OSStatus NewMusicPlayer(MusicPlayer* outPlayer) { return NewMusicPlayerWithClock(outPlayer, makeMusicPlayerClock()); }

OSStatus DisposeMusicPlayer(MusicPlayer player) {
    Call p(player);
    if (p.status()) return p.status();
    // The thread is stopped and joined before `disposed` is set, so no playback outlives disposal;
    // other copies of the handle are refused from here on.
    p->stop();
    p->disposed = true;
    std::lock_guard lock(p->mutex);
    p->sequence = MusicSequence();
    p->plan.reset();
    return noErr;
}

OSStatus MusicPlayerSetSequence(MusicPlayer player, MusicSequence sequence) {
    if (OSStatus s = musicsequence::injectedFailure("MusicPlayerSetSequence")) return s;
    Call p(player);
    if (p.status()) return p.status();
    // The plan is reset so that the next preroll or start reads the new sequence, not the old one.
    p->stop();
    std::lock_guard lock(p->mutex);
    p->sequence = sequence;
    p->plan.reset();
    return noErr;
}

OSStatus MusicPlayerGetSequence(MusicPlayer player, MusicSequence* outSequence) {
    Call p(player);
    if (p.status()) return p.status();
    if (!outSequence) return paramErr;
    std::lock_guard lock(p->mutex);
    if (!p->sequence) return kAudioToolboxErr_NoSequence;
    *outSequence = p->sequence;
    return noErr;
}

OSStatus MusicPlayerPreroll(MusicPlayer player) {
    if (OSStatus s = musicsequence::injectedFailure("MusicPlayerPreroll")) return s;
    Call p(player);
    if (p.status()) return p.status();
    std::lock_guard lock(p->mutex);
    // While playing, the plan in use is left alone.
    if (p->playing) return noErr;
    musicsequence::SequenceData* data = nullptr;
    if (musicsequence::liveSequence(p->sequence, data) != noErr) return kAudioToolboxErr_InvalidPlayerState;
    p->plan = musicsequence::buildPlan(*data);
    return noErr;
}

OSStatus MusicPlayerStart(MusicPlayer player) {
    if (OSStatus s = musicsequence::injectedFailure("MusicPlayerStart")) return s;
    Call p(player);
    if (p.status()) return p.status();
    return p->start();
}

OSStatus MusicPlayerStop(MusicPlayer player) {
    Call p(player);
    if (p.status()) return p.status();
    p->stop();
    return noErr;
}

OSStatus MusicPlayerIsPlaying(MusicPlayer player, Boolean* outIsPlaying) {
    Call p(player);
    if (p.status()) return p.status();
    if (!outIsPlaying) return paramErr;
    std::lock_guard lock(p->mutex);
    *outIsPlaying = p->playing && !p->sequenceGoneLocked();
    return noErr;
}

OSStatus MusicPlayerSetTime(MusicPlayer player, MusicTimeStamp time) {
    Call p(player);
    if (p.status()) return p.status();
    if (!std::isfinite(time)) return paramErr;
    bool wasPlaying;
    {
        std::lock_guard lock(p->mutex);
        wasPlaying = p->playing && !p->sequenceGoneLocked();
    }
    // Stopping sends note-offs for the sounding notes and joins the thread; start() then anchors
    // at the new time and returns its own status.
    p->stop();
    {
        std::lock_guard lock(p->mutex);
        p->time = time;
    }
    return wasPlaying ? p->start() : noErr;
}

OSStatus MusicPlayerGetTime(MusicPlayer player, MusicTimeStamp* outTime) {
    Call p(player);
    if (p.status()) return p.status();
    if (!outTime) return paramErr;
    std::lock_guard lock(p->mutex);
    *outTime = p->currentBeatLocked(p->clock->now());
    return noErr;
}

OSStatus MusicPlayerSetPlayRateScalar(MusicPlayer player, double scaleRate) {
    Call p(player);
    if (p.status()) return p.status();
    if (!std::isfinite(scaleRate) || scaleRate <= 0.0) return paramErr;
    {
        std::lock_guard lock(p->mutex);
        if (p->playing) {
            // Re-anchor at the present so that the past keeps the old rate.
            const double now = p->clock->now();
            // With anchorClock 100, anchorSeconds 2, rate 1 and now 103, the anchors move to
            // second 5 at clock 103, so the beat reached stays the same and only what follows uses
            // the new rate.
            p->anchorSeconds += (now - p->anchorClock) * p->rate;
            p->anchorClock = now;
        }
        p->rate = scaleRate;
    }
    // Wakes the thread so it recomputes its deadline at the new rate.
    p->interrupt();
    return noErr;
}

OSStatus MusicPlayerGetPlayRateScalar(MusicPlayer player, double* outScaleRate) {
    Call p(player);
    if (p.status()) return p.status();
    if (!outScaleRate) return paramErr;
    std::lock_guard lock(p->mutex);
    *outScaleRate = p->rate;
    return noErr;
}

OSStatus MusicTrackSetDestinationSink(MusicTrack track, std::shared_ptr<MIDISink> sink) {
    std::shared_ptr<musicsequence::TrackData> t;
    if (OSStatus s = musicsequence::liveTrack(track, t)) return s;
    // Taken up only when a plan is next built, at preroll, start or a time change.
    t->destination = std::move(sink);
    return noErr;
}

OSStatus MusicTrackGetDestinationSink(MusicTrack track, std::shared_ptr<MIDISink>* outSink) {
    std::shared_ptr<musicsequence::TrackData> t;
    if (OSStatus s = musicsequence::liveTrack(track, t)) return s;
    if (!outSink) return paramErr;
    *outSink = t->destination;
    return noErr;
}

OSStatus MusicSequenceSetDefaultSink(MusicSequence sequence, std::shared_ptr<MIDISink> sink) {
    musicsequence::SequenceData* data = nullptr;
    if (OSStatus s = musicsequence::liveSequence(sequence, data)) return s;
    // Like a track's destination, this reaches a playing player only at its next plan build.
    data->defaultDestination = std::move(sink);
    return noErr;
}
