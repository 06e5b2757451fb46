// Records the MIDI the host sends in and saves it as take.mid (in the working
// directory) once two seconds of samples have passed; MIDI passes through.

const uint64 TAKE_LENGTH = 96000; // samples: two seconds at 48 kHz
bool saved = false;

void onCreate()
{
    au.startRecorder();
    au.print("record_take.as: recording");
}

void onMIDIEvents()
{
    array<MIDIMessage>@ messages = au.getMIDIMessages();
    if (messages.length() > 0)
        au.sendMIDIMessages(messages);
}

void onParameterEvents() {}

void onProcess()
{
    if (!saved && au.getSampleTime() >= TAKE_LENGTH)
    {
        au.stopRecorder();
        au.saveRecorder("take.mid");
        au.print("record_take.as: saved take.mid");
        saved = true;
    }
}
