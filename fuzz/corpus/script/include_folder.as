#include "."
void onCreate() {

}
void onMIDIEvents() {}
void onParameterEvents() {}
void onProcess() {}
