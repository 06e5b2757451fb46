class E { int v; ~E() { const array<E@>@ c = a; if (c.length() > 0 && c[0] !is null) v = c[0].v; } }
array<E@> a;
void onCreate() { for (int i = 0; i < 1000; i++) { a.insertLast(E()); } a.removeRange(0, 500); au.print("left " + a.length()); }
