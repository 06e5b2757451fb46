class Clock { float rate() { return 48000.0f; } }
Clock g_clock;
class Osc { float rate(float r = g_clock.rate()) { return r; } }
namespace Defaults { int velocity() { return 100; } }
int velocity(int v = Defaults::velocity()) { return v; }
array<int> items = {1, 2, 3};
class List { uint length(uint n = items.length()) { return n; } }
class Other { int opCall(int y = 7) { return y; } }
Other g_other;
class Gain { int opCall(int x = g_other()) { return x; } }
Gain g_gain;
void onCreate() { Osc o; List l; au.print(o.rate() + " " + velocity() + " " + l.length() + " " + g_gain()); }
