// A simple arpeggiator: while keys are held it plays them one after another,
// upwards, each for one sixteenth note at the plug-in's tempo. Timing uses the
// sample time of the slices, so the steps land on exact samples.

array<uint8> held;          // held notes, lowest first
uint8 channel = 0;
int64 nextStep = -1;        // sample time of the next step; -1 while idle
uint position = 0;
int sounding = -1;          // the note now playing, -1 for none

void onCreate() {}

void add(uint8 note)
{
    uint i = 0;
    while (i < held.length() && held[i] < note) i++;
    if (i < held.length() && held[i] == note) return;
    held.insertAt(i, note);
}

void remove(uint8 note)
{
    for (uint i = 0; i < held.length(); i++)
        if (held[i] == note) { held.removeAt(i); return; }
}

void send(uint8 status, uint8 note, uint8 velocity, int64 time)
{
    MIDIMessage m;
    m.data0 = uint8(status | channel);
    m.data1 = note;
    m.data2 = velocity;
    m.sampletime = time;
    array<MIDIMessage> outgoing = { m };
    au.sendMIDIMessages(outgoing);
}

void onMIDIEvents()
{
    array<MIDIMessage>@ messages = au.getMIDIMessages();
    int64 now = int64(au.getSampleTime());
    for (uint i = 0; i < messages.length(); i++)
    {
        MIDIMessage m = messages[i];
        uint8 kind = m.data0 & 0xF0;
        if (kind == 0x90 && m.data2 > 0)
        {
            channel = m.data0 & 0x0F;
            add(m.data1);
            if (nextStep < 0) nextStep = now;
        }
        else if (kind == 0x80 || kind == 0x90)
            remove(m.data1);
        else
        {
            array<MIDIMessage> pass = { m }; // everything else passes
            au.sendMIDIMessages(pass);
        }
    }
}

void onParameterEvents() {}

void onProcess()
{
    int64 now = int64(au.getSampleTime());
    int64 end = now + au.getFrameCount();
    int64 stepLength = int64(au.getSampleRate() * 60.0 / au.getTempo() / 4.0);
    if (stepLength < 1) stepLength = 1;
    while (nextStep >= 0 && nextStep < end)
    {
        int64 at = nextStep < now ? now : nextStep;
        if (sounding >= 0) { send(0x80, uint8(sounding), 0, at); sounding = -1; }
        if (held.length() == 0) { nextStep = -1; position = 0; break; }
        position = position % held.length();
        sounding = held[position];
        send(0x90, uint8(sounding), 100, at);
        position++;
        nextStep += stepLength;
    }
}
