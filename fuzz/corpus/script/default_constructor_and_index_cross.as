class D { int v; D(int a = C()[0]) { v = a; } }
class C { int opIndex(int i, int a = D().v) { return a; } }
void onCreate(){ C c; au.print("" + c[1]); }
