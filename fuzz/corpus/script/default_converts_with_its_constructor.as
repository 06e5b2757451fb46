class C { int v; C(int x, int a = C(1).v) { v = x; } }
void onCreate(){ C c(2); au.print("" + c.v); }
