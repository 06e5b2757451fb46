class E { int v; E() { if (a.length() > 5) a.resize(0); } }
array<E> a;
void onCreate() { a.resize(10); a.resize(1000); au.print("len " + a.length()); }
