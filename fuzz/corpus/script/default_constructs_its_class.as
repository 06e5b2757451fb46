class C { int x; C(int a = C().x) { x = a; } }
void onCreate(){ C c; au.print("" + c.x); }
