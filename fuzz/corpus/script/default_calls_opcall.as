class C {
int opCall(int x = c()) { return x; }
}
C c;
void onCreate() { c(); }
