float rate(float r, int c) { return r / c; }
float rate(float r = rate(48000.0f, 1)) { return r; }
void onCreate() { au.print("" + rate()); }
