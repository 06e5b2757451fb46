array<string> keep;
void onCreate() {}
void onProcess() { for (int i = 0; i < 100000; i++) keep.insertLast("abc" + i); }
