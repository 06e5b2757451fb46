#if NEVER
int never;
#endif string s; string t = s.substr(0).substr(0).substr(0).substr(0).substr(0).substr(0).substr(0).substr(0).substr(0).substr(0).substr(0).substr(0).substr(0).substr(0).substr(0).substr(0).substr(0).substr(0).substr(0).substr(0).substr(0).substr(0).substr(0).substr(0).substr(0).substr(0).substr(0).substr(0).substr(0).substr(0).substr(0).substr(0).substr(0).substr(0).substr(0).substr(0).substr(0).substr(0).substr(0).substr(0);
void onCreate() {}
