uint cycle = 0;
void onCreate() {}
void onMIDIEvents() {}
void onParameterEvents() {}
void onProcess() { cycle++; }
