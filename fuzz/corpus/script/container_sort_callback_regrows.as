array<int> a;
bool less(const int &in x, const int &in y) { a.resize(0); a.resize(1000); return x < y; }
void onCreate() {
    for (int i = 0; i < 1000; i++) a.insertLast(1000 - i);
    a.sort(less);
    au.print("sorted " + a.length());
}
