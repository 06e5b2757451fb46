float level(int x) { return x * 2; }
float level(float v = level(3)) { return v; }
void onCreate() { au.print("" + level()); }
