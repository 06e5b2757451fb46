class E { int v; array<E@>@ owner; int opCmp(const E &in o) const { owner.resize(0); return v - o.v; } }
array<E@> a;
void onCreate() {
    for (int i = 0; i < 1000; i++) { E e; e.v = 1000 - i; @e.owner = a; a.insertLast(e); }
    a.sortAsc();
    au.print("sorted " + a.length());
}
