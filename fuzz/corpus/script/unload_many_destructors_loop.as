class Item { ~Item() { while (true) {} } }
class Node { Node@ next; Item@ item = Item(); }
Node@ head;
void onCreate() { for (int i = 0; i < 5000; ++i) { Node n; @n.next = head; @head = n; } }
void onProcess() {}
