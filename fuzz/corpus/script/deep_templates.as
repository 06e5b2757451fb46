void onCreate() {
array<array<array<array<array<array<array<array<array<array<array<array<array<array<array<array<array<array<array<array<array<array<array<array<array<int>>>>>>>>>>>>>>>>>>>>>>>>> a;
}
void onMIDIEvents() {}
void onParameterEvents() {}
void onProcess() {}
