int r(int n) { return r(n + 1) + 1; }
void onCreate() { r(0); }
