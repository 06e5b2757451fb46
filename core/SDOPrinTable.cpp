/*
 * Fills the 128 names and the table of pointers to them. Control codes take their entries from
 * CONTROL_NAMES, 127 takes "<DEL>", and every other code gets a one-character string.
 */
#include "core/SDOPrinTable.h"

#include <cstring>

namespace SDO {

namespace {
const char* const CONTROL_NAMES[32] = {
    "<NUL>", "<SOH>", "<STX>", "<ETX>", "<EOT>", "<ENQ>", "<ACK>", "<BEL>",
    "<BS>",  "\t",    "\n",    "<VT>",  "<FF>",  "\r",    "<SO>",  "<SI>",
    "<DLE>", "<DC1>", "<DC2>", "<DC3>", "<DC4>", "<NAK>", "<SYN>", "<ETB>",
    "<CAN>", "<EM>",  "<SUB>", "<ESC>", "<FS>",  "<GS>",  "<RS>",  "<US>",
};
} // namespace

CPrinTable::CPrinTable() : table{}, names{} {
    for (int code = 0; code < 128; ++code) {
        if (code < 32) {
            // The longest name has 5 characters, so with its terminator it fits the 6 bytes of a
            // row.
            std::strcpy(names[code], CONTROL_NAMES[code]);
        } else if (code == 127) {
            std::strcpy(names[code], "<DEL>");
        } else {
            // `names` is zero-initialised, so the next byte already ends this one-character
            // string.
            names[code][0] = static_cast<char>(code);
        }
        table[code] = names[code];
    }
}

} // namespace SDO
