class Item { ~Item() { items.insertLast(null); } }
class Node { Node@ next; }
array<Item@> items;
Node@ head;
void onCreate() {
  for (int i = 0; i < 5000; ++i) { Node n; @n.next = head; @head = n; }
  for (int i = 0; i < 100; ++i) items.insertLast(Item());
}
void onProcess() {}
