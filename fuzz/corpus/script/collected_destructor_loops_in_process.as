class O { O@ next; ~O() { while (true) {} } }
O@ head;
void onCreate(){ O o; @head = o; }
void onProcess(){ if (head !is null) { O o; @o.next = head; @head = null; au.print("dropped"); } }
