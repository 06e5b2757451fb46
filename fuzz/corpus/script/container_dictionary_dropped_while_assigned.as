class E { ~E() { @gd = null; } }
dictionary@ gd = dictionary();
void onCreate() { gd.set('k', @E()); gd['k'] = 5; au.print("dropped " + (gd is null)); }
