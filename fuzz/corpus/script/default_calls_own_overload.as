float level(int x) { return x * 2; }
float level(float v = level(3.0f)) { return v; }
void onCreate() { au.print("" + level()); }
