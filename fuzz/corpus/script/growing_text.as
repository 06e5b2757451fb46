string s = "x";
void onCreate() {}
void onProcess() { for (int i = 0; i < 8; i++) s += s; }
