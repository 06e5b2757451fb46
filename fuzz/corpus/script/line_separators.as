// a comment void onCreate() {   int x = 1; // ends here   x++;
}int onProcess() { return 0; } 