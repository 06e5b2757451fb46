class E { E() { if (a.length() > 5 && a.length() < 100000) a.insertLast(E()); } }
array<E> a;
void onCreate() { a.resize(10); a.resize(1000); au.print("len " + a.length()); }
