void onCreate() {}
void onMIDIEvents() { array<int> a; a[3] = 1; }
