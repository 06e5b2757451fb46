class E { int v; int opCmp(const E &in o) const { @g = null; return v - o.v; } }
array<E>@ g;
void onCreate() { @g = array<E>(1000); for (uint i = 0; i < 1000; i++) g[i].v = 1000 - i; g.sortAsc(); au.print("sorted"); }
