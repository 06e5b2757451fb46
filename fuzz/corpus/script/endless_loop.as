void onCreate() {}
void onProcess() { while (true) {} }
