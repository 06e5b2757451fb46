class E { int v; bool opEquals(const E &in o) const { a.resize(0); return v == o.v; } }
array<E@> a;
void onCreate() { for (int i = 0; i < 1000; i++) { E e; e.v = i; a.insertLast(e); } E k; k.v = 999; au.print("found " + a.findByRef(k) + " " + a.find(k)); }
