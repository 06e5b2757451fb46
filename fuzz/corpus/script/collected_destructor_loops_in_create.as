class O { O@ next; ~O() { while (true) {} } }
void onCreate(){ O o; au.print("made"); }
