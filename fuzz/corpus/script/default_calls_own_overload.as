float level(int x) { return x * 2; }
float level(float v = 1.0f, float w = level(-2.0f)) { return v * w; }
void onCreate() { au.print("" + level()); }
