class E { ~E() { d.deleteAll(); } }
dictionary d;
void onCreate() { for (int i = 0; i < 1000; i++) { d.set("k" + i, @E()); } d.delete("k5"); d.deleteAll(); au.print("left " + d.getSize()); }
