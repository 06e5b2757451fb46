final class Item { ~Item() { int i = items.findByRef(this); if (i >= 0) items.removeAt(i); } }
array<Item@> items;
void onCreate() { for (int i = 0; i < 100; ++i) items.insertLast(Item()); }
void onMIDIEvents() {}
void onParameterEvents() {}
void onProcess() {}
