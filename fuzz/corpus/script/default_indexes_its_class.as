class C { int opIndex(int i, int a = C()[0]) { return a; } }
void onCreate(){ C c; au.print("" + c[1]); }
