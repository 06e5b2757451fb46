#pragma once
// The SDO data library: CData, CString, CStringList, CPrinTable and hextable.

#include "core/SDOData.h"
#include "core/SDOPrinTable.h"
#include "core/SDOString.h"
#include "core/SDOStringList.h"

namespace SDO {

// The library's own objects, built before main and destroyed at exit.
inline CPrinTable PrinTable;
inline CString invalid("null");
inline CString empty("");

} // namespace SDO
