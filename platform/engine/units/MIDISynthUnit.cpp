#include "platform/engine/units/MIDISynthUnit.h"

#include "platform/audio/AudioBufferListStorage.h"
#include "platform/audio/MIDIMessageLength.h"
#include "platform/engine/units/MIDIEventQueue.h"
#include "platform/engine/units/SoundBankLoadRoom.h"
#include "platform/foundation/BoundedFile.h"
#include "platform/foundation/Bundle.h"

#include <fluidsynth.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <new>
#include <system_error>
#include <filesystem>
#include <vector>

namespace {
constexpr std::size_t QUEUE_CAPACITY = 1024;
constexpr std::size_t PENDING_CAPACITY = 512;
constexpr int DRUM_CHANNEL = 9;
constexpr int DRUM_BANK = 128;

void discardLog(int, const char*, void*) {}

// The library's log would go to the console; the unit reports through its statuses.
void silenceLibraryLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid_set_log_function(level, discardLog, nullptr);
    });
}

// A sound font is a RIFF file of form 'sfbk'. Checked before the library sees
// the file, which would print warnings about anything else.
bool isSoundFont(int fd) {
    char header[12] = {};
    if (::pread(fd, header, sizeof header, 0) != static_cast<ssize_t>(sizeof header)) return false;
    return std::equal(header, header + 4, "RIFF") && std::equal(header + 8, header + 12, "sfbk");
}

// The library opens banks by name: this name opens the file the descriptor holds,
// whatever its path names by now.
std::string descriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

bool roomToLoad(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) != 0 || soundbank::roomToLoad(static_cast<std::uint64_t>(info.st_size));
}
} // namespace

struct MIDISynthUnit::Engine {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    int soundFontId = -1;
    std::string soundBankPath;
    // The loaded bank, opened once when it was checked and kept while it is
    // loaded: a new rate reloads it from here, never from its path, which may
    // have become a FIFO (whose open would wait for ever) or another file.
    int bankFd = -1;
    double sampleRate = DEFAULT_SAMPLE_RATE;

    // Held by loads and set-up; the render thread only tries it.
    std::mutex mutex;
    // The presets of the loaded bank as bank × 128 + program, sorted; read by
    // program-change checks on the host's threads.
    mutable std::mutex presetMutex;
    std::vector<std::uint32_t> presets;
    bool hasBank = false;

    MIDIEventQueue queue{QUEUE_CAPACITY};
    // Render thread only: messages taken from the queue that lie beyond the buffer.
    std::array<QueuedMIDIMessage, PENDING_CAPACITY> pending{};
    std::size_t pendingCount = 0;

    Engine() { create(DEFAULT_SAMPLE_RATE); }
    ~Engine() {
        destroy();
        if (bankFd >= 0) ::close(bankFd);
    }

    void create(double rate) {
        // The library's set-up aborts where its allocations fail.
        if (!soundbank::roomToLoad(0)) throw std::bad_alloc();
        settings = new_fluid_settings();
        fluid_settings_setnum(settings, "synth.sample-rate", rate);
        // Every call into the synthesizer is serialised by the unit's own lock.
        fluid_settings_setint(settings, "synth.threadsafe-api", 0);
        // The library's reverb and chorus stage opens a parallel region per
        // buffer, which allocates on the render thread: the unit plays dry.
        fluid_settings_setint(settings, "synth.reverb.active", 0);
        fluid_settings_setint(settings, "synth.chorus.active", 0);
        synth = new_fluid_synth(settings);
        sampleRate = rate;
        soundFontId = -1;
    }
    void destroy() {
        if (synth) delete_fluid_synth(synth);
        if (settings) delete_fluid_settings(settings);
        synth = nullptr;
        settings = nullptr;
    }

    void collectPresets() {
        std::vector<std::uint32_t> found;
        if (fluid_sfont_t* sfont = fluid_synth_get_sfont_by_id(synth, soundFontId)) {
            fluid_sfont_iteration_start(sfont);
            while (fluid_preset_t* preset = fluid_sfont_iteration_next(sfont))
                found.push_back(static_cast<std::uint32_t>(fluid_preset_get_banknum(preset) * 128 +
                                                           fluid_preset_get_num(preset)));
        }
        std::sort(found.begin(), found.end());
        std::lock_guard lock(presetMutex);
        presets = std::move(found);
        hasBank = true;
    }

    bool hasPreset(int bank, int program) const {
        return std::binary_search(presets.begin(), presets.end(), static_cast<std::uint32_t>(bank * 128 + program));
    }

    void dispatch(const QueuedMIDIMessage& m) {
        const int status = m.bytes[0] & 0xF0;
        const int channel = m.bytes[0] & 0x0F;
        const int d1 = m.bytes[1] & 0x7F;
        const int d2 = m.bytes[2] & 0x7F;
        switch (status) {
        case 0x80: fluid_synth_noteoff(synth, channel, d1); break;
        case 0x90: fluid_synth_noteon(synth, channel, d1, d2); break; // velocity 0 releases
        case 0xA0: fluid_synth_key_pressure(synth, channel, d1, d2); break;
        case 0xB0: fluid_synth_cc(synth, channel, d1, d2); break;
        case 0xC0: fluid_synth_program_change(synth, channel, d1); break;
        case 0xD0: fluid_synth_channel_pressure(synth, channel, d1); break;
        case 0xE0: fluid_synth_pitch_bend(synth, channel, d1 | (d2 << 7)); break;
        default: break;
        }
    }
};

MIDISynthUnit::MIDISynthUnit() : SystemUnitBase(0, 1) {
    silenceLibraryLog();
    engine_ = std::make_unique<Engine>();
    makeParameters({{"gain", "Gain", -96.0f, 24.0f, 0.0f, kAudioUnitParameterUnit_Decibels}}, "global", "Global");
    setScheduleMIDIEventBlock([this](AUEventSampleTime time, std::uint8_t, NSInteger length, const std::uint8_t* bytes) {
        if (!bytes || length < 1 || length > 3 || bytes[0] < 0x80 || bytes[0] >= 0xF0 || preloading_) return;
        const bool immediate = time == AUEventSampleTimeImmediate;
        enqueue(immediate ? 0 : time, immediate, bytes, static_cast<std::uint8_t>(length));
    });
    const auto bank = foundation::systemSoundBankURL();
    // A unit without the room for its bank is not made, as for any other allocation.
    if (loadSoundBank(bank.path()) == memFullErr) throw std::bad_alloc();
}

MIDISynthUnit::~MIDISynthUnit() = default;

std::optional<std::string> MIDISynthUnit::soundBankPath() const {
    std::lock_guard lock(engine_->presetMutex);
    if (!engine_->hasBank) return std::nullopt;
    return engine_->soundBankPath;
}

OSStatus MIDISynthUnit::loadSoundBank(const std::string& path) {
    // Opened once, without blocking, and checked: the library reads the opened
    // file, so what is not a regular file, and a bank larger than the limit,
    // never reaches it.
    if (path.empty()) return fnfErr;
    int fd = -1;
    switch (foundation::openBoundedFile(path, foundation::readlimit::SOUND_BANK, fd)) {
    case foundation::FileReadStatus::ok: break;
    case foundation::FileReadStatus::missing:
    case foundation::FileReadStatus::notRegularFile: return fnfErr;
    default: return kAudioUnitErr_InvalidPropertyValue;
    }
    if (!isSoundFont(fd)) {
        ::close(fd);
        return kAudioUnitErr_InvalidPropertyValue;
    }
    if (!roomToLoad(fd)) {
        ::close(fd);
        return memFullErr;
    }
    std::lock_guard lock(engine_->mutex);
    const soundbank::SerialLoad serial;
    const int id = fluid_synth_sfload(engine_->synth, descriptorPath(fd).c_str(), 1);
    if (id == FLUID_FAILED) { // the earlier bank stays
        ::close(fd);
        return kAudioUnitErr_InvalidPropertyValue;
    }
    if (engine_->soundFontId >= 0) fluid_synth_sfunload(engine_->synth, engine_->soundFontId, 1);
    if (engine_->bankFd >= 0) ::close(engine_->bankFd);
    engine_->bankFd = fd;
    engine_->soundFontId = id;
    engine_->collectPresets();
    std::lock_guard presetLock(engine_->presetMutex);
    engine_->soundBankPath = path;
    return noErr;
}

OSStatus MIDISynthUnit::setPropertyValue(AudioUnitPropertyID property, AudioUnitScope scope, AudioUnitElement element,
                                         const void* data, std::uint32_t dataSize) {
    switch (property) {
    case kMusicDeviceProperty_SoundBankURL:
        if (!data || dataSize != sizeof(foundation::URL)) return kAudioUnitErr_InvalidPropertyValue;
        return loadSoundBank(static_cast<const foundation::URL*>(data)->path());
    case kAUMIDISynthProperty_EnablePreload: {
        if (!data || dataSize != sizeof(std::uint32_t)) return kAudioUnitErr_InvalidPropertyValue;
        std::uint32_t value;
        std::memcpy(&value, data, sizeof value);
        preloading_.store(value != 0);
        return noErr;
    }
    default:
        return SystemUnitBase::setPropertyValue(property, scope, element, data, dataSize);
    }
}

OSStatus MIDISynthUnit::checkProgram(unsigned channel, unsigned program) const {
    const int bank = channel == DRUM_CHANNEL ? DRUM_BANK : bankSelect_[channel].load();
    std::lock_guard lock(engine_->presetMutex);
    if (!engine_->hasBank) return kAudioUnitErr_InvalidPropertyValue;
    const int p = static_cast<int>(program);
    // The synthesizer falls back to the program in bank 0, and to kit 0 of the drum bank.
    if (engine_->hasPreset(bank, p) || (channel == DRUM_CHANNEL ? engine_->hasPreset(DRUM_BANK, 0)
                                                                : engine_->hasPreset(0, p)))
        return noErr;
    return kAudioUnitErr_InvalidPropertyValue;
}

OSStatus MIDISynthUnit::musicDeviceMIDIEvent(std::uint32_t status, std::uint32_t data1, std::uint32_t data2,
                                             std::uint32_t offsetSampleFrame) {
    if (status < 0x80 || status >= 0xF0) return kAudioUnitErr_InvalidPropertyValue;
    const unsigned kind = status & 0xF0;
    const unsigned channel = status & 0x0F;
    const std::uint8_t d1 = static_cast<std::uint8_t>(data1 & 0x7F);
    const std::uint8_t d2 = static_cast<std::uint8_t>(data2 & 0x7F);
    OSStatus result = noErr;
    if (kind == 0xB0 && d1 == 0) bankSelect_[channel].store(d2);
    if (kind == 0xC0) result = checkProgram(channel, d1);
    // While preloading, bank selects and program changes are only checked and
    // nothing is played.
    if (preloading_ || result != noErr) return result;
    const std::uint8_t bytes[3] = {static_cast<std::uint8_t>(status), d1, d2};
    enqueue(offsetSampleFrame, true, bytes, midiMessageLength(bytes[0]));
    return result;
}

void MIDISynthUnit::enqueue(AUEventSampleTime time, bool relative, const std::uint8_t* bytes, std::uint8_t length) {
    QueuedMIDIMessage m;
    m.time = time;
    m.relative = relative;
    m.length = length;
    std::copy(bytes, bytes + length, m.bytes);
    if (!engine_->queue.push(m)) dropped_.fetch_add(1);
}

bool MIDISynthUnit::prepare(double sampleRate, AUAudioFrameCount, AVAudioChannelCount channels) {
    if (channels != 2 || sampleRate <= 0) return false;
    std::lock_guard lock(engine_->mutex);
    if (sampleRate != engine_->sampleRate) {
        // The synthesizer runs at one rate: a new one is made and the bank reloaded.
        engine_->destroy();
        engine_->create(sampleRate);
        if (engine_->bankFd >= 0) {
            if (!roomToLoad(engine_->bankFd)) throw std::bad_alloc();
            const soundbank::SerialLoad serial;
            engine_->soundFontId = fluid_synth_sfload(engine_->synth, descriptorPath(engine_->bankFd).c_str(), 1);
            if (engine_->soundFontId != FLUID_FAILED) engine_->collectPresets();
        }
    }
    engine_->pendingCount = 0;
    return true;
}

AUAudioUnitStatus MIDISynthUnit::process(const AudioTimeStamp& timestamp, AUAudioFrameCount frames,
                                         AudioBufferList& output) {
    auto* left = static_cast<float*>(output.mBuffers[0].mData);
    auto* right = static_cast<float*>(output.mBuffers[output.mNumberBuffers > 1 ? 1 : 0].mData);
    Engine& e = *engine_;
    std::unique_lock lock(e.mutex, std::try_to_lock);
    if (!lock.owns_lock()) {
        // A bank is loading: silence this buffer; queued messages wait for the next.
        silenceAudioBufferList(output, frames);
        return noErr;
    }
    // Take what arrived; relative offsets and absolute times both become offsets
    // into this buffer (a late message plays at its start).
    const auto start = static_cast<AUEventSampleTime>(timestamp.mSampleTime);
    QueuedMIDIMessage m;
    while (e.pendingCount < e.pending.size() && e.queue.pop(m)) {
        if (!m.relative) m.time = std::max<AUEventSampleTime>(m.time - start, 0);
        m.relative = true;
        // Insertion keeps the pending list sorted and stable by offset.
        std::size_t i = e.pendingCount++;
        while (i > 0 && e.pending[i - 1].time > m.time) {
            e.pending[i] = e.pending[i - 1];
            --i;
        }
        e.pending[i] = m;
    }
    AUAudioFrameCount position = 0;
    std::size_t used = 0;
    for (; used < e.pendingCount && e.pending[used].time < static_cast<AUEventSampleTime>(frames); ++used) {
        const auto offset = static_cast<AUAudioFrameCount>(e.pending[used].time);
        if (offset > position) {
            fluid_synth_write_float(e.synth, static_cast<int>(offset - position), left, static_cast<int>(position), 1,
                                    right, static_cast<int>(position), 1);
            position = offset;
        }
        e.dispatch(e.pending[used]);
    }
    if (frames > position)
        fluid_synth_write_float(e.synth, static_cast<int>(frames - position), left, static_cast<int>(position), 1,
                                right, static_cast<int>(position), 1);
    // The rest move up and come closer by one buffer.
    for (std::size_t i = used; i < e.pendingCount; ++i) {
        e.pending[i - used] = e.pending[i];
        e.pending[i - used].time -= frames;
    }
    e.pendingCount -= used;

    const float gain = std::pow(10.0f, parameterValue(Gain) / 20.0f);
    if (gain != 1.0f)
        for (AUAudioFrameCount i = 0; i < frames; ++i) {
            left[i] *= gain;
            if (right != left) right[i] *= gain;
        }
    return noErr;
}

std::optional<foundation::PropertyListDictionary> MIDISynthUnit::fullState() {
    foundation::PropertyListDictionary state = SystemUnitBase::fullState().value_or(foundation::PropertyListDictionary{});
    if (auto path = soundBankPath()) state.set("soundBankURL", foundation::PropertyList(*path));
    foundation::PropertyListDictionary values;
    if (const auto tree = parameterTree())
        if (const auto gain = tree->parameterWithAddress(Gain))
            values.set(gain->identifier(), foundation::PropertyList(static_cast<double>(gain->value())));
    state.set("parameters", foundation::PropertyList(std::move(values)));
    return state;
}

void MIDISynthUnit::setFullState(std::optional<foundation::PropertyListDictionary> state) {
    if (!state) return;
    if (const auto* path = state->find("soundBankURL"); path && path->string() && soundBankPath() != *path->string())
        loadSoundBank(*path->string());
    if (const auto* values = state->find("parameters"); values && values->dictionary())
        if (const auto tree = parameterTree())
            if (const auto gain = tree->parameterWithAddress(Gain))
                if (const auto* v = values->dictionary()->find(gain->identifier()); v && v->real())
                    gain->setValue(static_cast<AUValue>(*v->real()));
    state->remove("soundBankURL");
    state->remove("parameters");
    SystemUnitBase::setFullState(std::move(state));
}
