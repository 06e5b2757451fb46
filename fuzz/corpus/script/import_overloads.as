class T0 {}
import void f(T0@ t) from "m";
class T1 {}
import void f(T1@ t) from "m";
class T2 {}
import void f(T2@ t) from "m";
class T3 {}
import void f(T3@ t) from "m";
class T4 {}
import void f(T4@ t) from "m";
class T5 {}
import void f(T5@ t) from "m";
class T6 {}
import void f(T6@ t) from "m";
class T7 {}
import void f(T7@ t) from "m";
class T8 {}
import void f(T8@ t) from "m";
class T9 {}
import void f(T9@ t) from "m";
class T10 {}
import void f(T10@ t) from "m";
class T11 {}
import void f(T11@ t) from "m";
class T12 {}
import void f(T12@ t) from "m";
class T13 {}
import void f(T13@ t) from "m";
class T14 {}
import void f(T14@ t) from "m";
class T15 {}
import void f(T15@ t) from "m";
class T16 {}
import void f(T16@ t) from "m";
class T17 {}
import void f(T17@ t) from "m";
class T18 {}
import void f(T18@ t) from "m";
class T19 {}
import void f(T19@ t) from "m";
void onCreate() {}
