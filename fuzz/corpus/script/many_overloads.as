class T0 {}
void f(T0@ t) {}
class T1 {}
void f(T1@ t) {}
class T2 {}
void f(T2@ t) {}
class T3 {}
void f(T3@ t) {}
class T4 {}
void f(T4@ t) {}
class T5 {}
void f(T5@ t) {}
class T6 {}
void f(T6@ t) {}
class T7 {}
void f(T7@ t) {}
class T8 {}
void f(T8@ t) {}
class T9 {}
void f(T9@ t) {}
class T10 {}
void f(T10@ t) {}
class T11 {}
void f(T11@ t) {}
class T12 {}
void f(T12@ t) {}
class T13 {}
void f(T13@ t) {}
class T14 {}
void f(T14@ t) {}
class T15 {}
void f(T15@ t) {}
class T16 {}
void f(T16@ t) {}
void onCreate() {}
