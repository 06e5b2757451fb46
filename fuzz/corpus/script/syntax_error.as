void onCreate() {
  int x = ;
}
