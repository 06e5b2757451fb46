#include "missing.as"
void onCreate() {

}
void onMIDIEvents() {}
void onParameterEvents() {}
void onProcess() {}
