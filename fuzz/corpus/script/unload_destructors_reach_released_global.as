class O { O@ self; int id; ~O() { if (id % 1000 == 0) au.print("dtor " + id); int i = list.findByRef(this); if (id % 1000 == 0) au.print("found " + i); if (i >= 0) list.removeAt(i); } }
array<O@> list;
void onCreate(){ for (int i=0;i<5000;i++) { O o; o.id = i; @o.self = o; list.insertLast(o); } au.print("made " + list.length()); }
void onMIDIEvents(){} void onParameterEvents(){} void onProcess(){}
