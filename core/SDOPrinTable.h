#pragma once
// CPrinTable: a printable name for every 7-bit code. Control codes carry their
// ASCII abbreviation in angle brackets ("<NUL>" ... "<US>", "<DEL>"), except tab,
// line feed and carriage return, which stand for themselves; every code from 32
// to 126 is the character itself.

namespace SDO {

class CPrinTable {
public:
    CPrinTable();

    // For every code, its entry in `names`.
    const char* table[128];
    char names[128][6];
};

} // namespace SDO
