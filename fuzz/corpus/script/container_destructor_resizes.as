class E { ~E() { if (a.length() > 0) a.resize(0); } }
array<E@> a;
void onCreate() { for (int i = 0; i < 1000; i++) { a.insertLast(E()); } a.removeRange(0, 500); au.print("left " + a.length()); }
