// Sets the audio level from parameter 0 (0.0 silent, 1.0 unchanged); MIDI passes.
// The gain glides to its new value within one slice to avoid clicks.

float target = 1.0;
float gain = 1.0;

void onCreate() {}

void onMIDIEvents()
{
    array<MIDIMessage>@ messages = au.getMIDIMessages();
    au.sendMIDIMessages(messages);
}

void onParameterEvents()
{
    array<ParameterEvent>@ events = au.getParameterEvents();
    for (uint i = 0; i < events.length(); i++)
        if (events[i].address == 0)
            target = events[i].value;
}

void onProcess()
{
    uint frames = au.getFrameCount();
    if (frames == 0) return;
    float step = (target - gain) / float(frames);
    for (uint channel = 0; channel < 2; channel++)
    {
        array<float>@ samples = au.getAudioOutput(0, channel);
        float g = gain;
        for (uint i = 0; i < frames; i++)
        {
            g += step;
            samples[i] *= g;
        }
        au.writeSamples(samples);
    }
    gain = target;
}
