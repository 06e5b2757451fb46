class Base { int rate(int r = g_derived.rate()) { return r; } }
class Derived : Base {}
Derived@ g_derived;
void onCreate() {}
