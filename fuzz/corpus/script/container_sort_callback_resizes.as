array<string> a;
bool less(const string &in x, const string &in y) { a.resize(0); a.resize(10); return x < y; }
void onCreate() { for (int i = 0; i < 1000; i++) a.insertLast("item number " + (1000 - i) + " with some text"); a.sort(less); au.print("sorted " + a.length() + " " + a[0]); }
