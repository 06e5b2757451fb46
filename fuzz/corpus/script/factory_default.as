// MOQ Ornitone default script.
//
// Passes MIDI and audio through unchanged and shows the scripting interface.
// The plug-in calls four functions:
//   onCreate()          once, after the script was compiled
//   onMIDIEvents()      for every slice of the host buffer, with its MIDI messages
//   onParameterEvents() then with the slice's parameter changes
//   onProcess()         then with the slice's audio
// Everything the plug-in offers is reached through the global object "au".

void onCreate()
{
    au.print("default.as: sample rate " + au.getSampleRate() + " Hz, tempo " + au.getTempo() + " bpm");
    // au.getParameters() gives the script's 128 parameters (address, min, max,
    // value, name); au.getParameterValue(address) reads one value.
}

void onMIDIEvents()
{
    // The messages of this slice. Nothing reaches the host's MIDI output unless
    // the script sends it, so passing MIDI through means sending it on.
    array<MIDIMessage>@ messages = au.getMIDIMessages();
    if (messages.length() > 0)
        au.sendMIDIMessages(messages);

    // A message of your own: MIDIMessage m; m.data0 = 0x90; m.data1 = 60;
    // m.data2 = 100; m.sampletime = au.getSampleTime(); then send it in an array.
}

void onParameterEvents()
{
    array<ParameterEvent>@ events = au.getParameterEvents();
    for (uint i = 0; i < events.length(); i++)
    {
        // events[i].address (0 to 127), events[i].value (0.0 to 1.0)
    }
}

void onProcess()
{
    // The output already holds the input: to change the sound, take an output
    // channel, change its first au.getFrameCount() samples and write it back:
    //   array<float>@ left = au.getAudioOutput(0, 0);
    //   for (uint i = 0; i < au.getFrameCount(); i++) left[i] *= 0.5;
    //   au.writeSamples(left);
    // au.getAudioInput(0, channel) gives the unchanged input.
    // The MIDI file player and recorder: au.loadSequencer(path),
    // au.startSequencer(), au.stopSequencer(), au.startRecorder(),
    // au.stopRecorder(), au.saveRecorder(path).
}
