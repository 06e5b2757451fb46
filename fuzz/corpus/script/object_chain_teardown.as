class Node { Node@ next; }
void onCreate() {
    Node@ head;
    for (int i = 0; i < 100000; i++) { Node n; @n.next = head; @head = n; }
    au.print("built");
}
