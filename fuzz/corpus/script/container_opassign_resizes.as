class E { int v; E &opAssign(const E &in o) { a.resize(0); v = o.v; return this; } }
array<E> a;
array<E> b;
void onCreate() { a.resize(1000); b.resize(1000); a = b; au.print("len " + a.length()); }
