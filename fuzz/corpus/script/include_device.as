#include "/dev/null"
void onCreate() {

}
void onMIDIEvents() {}
void onParameterEvents() {}
void onProcess() {}
