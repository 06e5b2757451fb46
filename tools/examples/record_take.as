// Records the MIDI the host sends in and asks for it to be saved as take.mid (in
// the working directory) once two seconds of samples have passed; MIDI passes
// through.
//
// The save is carried out after this script's call, so the script cannot know how
// it went: a save that is refused (a working directory outside the folders a
// script may change, a folder that is not there) keeps the take and says why in
// one line of its own, "AUMIDIRecorder::save() : ERROR: The take could not be
// saved to ...", on the host's standard output.
//
// The recorder starts with the first render call after the one that asked for it,
// and its times count from the start of the call before: the create function runs
// in the host's first render call, so the take holds what the host sends from its
// second buffer on. The phrase that goes with this example
// (tools/examples/record_take.txt) therefore begins after a lead-in of one beat
// (24000 samples) and ends inside the two seconds: the take holds it whole, one
// beat into the file.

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
        au.print("record_take.as: asked to save take.mid");
        saved = true;
    }
}
