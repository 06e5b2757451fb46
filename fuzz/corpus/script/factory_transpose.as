// Transposes every note by a number of semitones; other messages pass unchanged.
// Notes pushed outside 0 to 127 are dropped, so their note-offs match.

const int SEMITONES = 12;

void onCreate()
{
    au.print("transpose.as: " + SEMITONES + " semitones");
}

void onMIDIEvents()
{
    array<MIDIMessage>@ messages = au.getMIDIMessages();
    array<MIDIMessage> outgoing;
    for (uint i = 0; i < messages.length(); i++)
    {
        MIDIMessage m = messages[i];
        uint8 kind = m.data0 & 0xF0;
        if (kind == 0x80 || kind == 0x90 || kind == 0xA0)
        {
            int note = int(m.data1) + SEMITONES;
            if (note < 0 || note > 127) continue;
            m.data1 = uint8(note);
        }
        outgoing.insertLast(m);
    }
    au.sendMIDIMessages(outgoing);
}

void onParameterEvents() {}
void onProcess() {}
