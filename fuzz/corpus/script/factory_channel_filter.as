// Lets only the messages of one MIDI channel through (system messages always
// pass). Parameter 0 chooses the channel: 0.0 is channel 1, 1.0 is channel 16.

uint8 channel = 0;

void onCreate() {}

void onMIDIEvents()
{
    array<MIDIMessage>@ messages = au.getMIDIMessages();
    array<MIDIMessage> outgoing;
    for (uint i = 0; i < messages.length(); i++)
    {
        uint8 status = messages[i].data0;
        if (status >= 0xF0 || (status & 0x0F) == channel)
            outgoing.insertLast(messages[i]);
    }
    au.sendMIDIMessages(outgoing);
}

void onParameterEvents()
{
    array<ParameterEvent>@ events = au.getParameterEvents();
    for (uint i = 0; i < events.length(); i++)
        if (events[i].address == 0)
            channel = uint8(int(events[i].value * 15.0 + 0.5));
}

void onProcess() {}
