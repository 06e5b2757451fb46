// Reshapes note-on velocities with a power curve: below 1 playing gets louder,
// above 1 softer. Parameter 0 sets the exponent (0.0 gives 0.25, 1.0 gives 4.0).

float exponent = 1.0;

void onCreate() {}

void onMIDIEvents()
{
    array<MIDIMessage>@ messages = au.getMIDIMessages();
    for (uint i = 0; i < messages.length(); i++)
    {
        MIDIMessage m = messages[i];
        if ((m.data0 & 0xF0) == 0x90 && m.data2 > 0)
        {
            float shaped = pow(float(m.data2) / 127.0, exponent) * 127.0;
            int velocity = int(shaped + 0.5);
            m.data2 = uint8(velocity < 1 ? 1 : (velocity > 127 ? 127 : velocity));
        }
        messages[i] = m;
    }
    au.sendMIDIMessages(messages);
}

void onParameterEvents()
{
    array<ParameterEvent>@ events = au.getParameterEvents();
    for (uint i = 0; i < events.length(); i++)
        if (events[i].address == 0)
            exponent = pow(4.0, events[i].value * 2.0 - 1.0);
}

void onProcess() {}
