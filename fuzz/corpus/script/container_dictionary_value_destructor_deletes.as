class E { ~E() { d.delete('k'); } }
dictionary d;
void onCreate() { d.set('k', @E()); d['k'] = 5; au.print("left " + d.getSize()); }
