int f(int a = f()) {
return a;
}
void onCreate() { f(); }
