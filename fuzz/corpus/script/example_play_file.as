// Plays resources/test1.mid (a path from the working directory) through the
// plug-in and passes every MIDI message on to the host's MIDI output.

void onCreate()
{
    au.loadSequencer("resources/test1.mid");
    au.startSequencer();
    au.print("play_file.as: playing resources/test1.mid");
}

void onMIDIEvents()
{
    array<MIDIMessage>@ messages = au.getMIDIMessages();
    if (messages.length() > 0)
        au.sendMIDIMessages(messages);
}

void onParameterEvents() {}
void onProcess() {}
