#include "core/script/ScriptMath.h"

#include <angelscript.h>
#include <aswrappedcall.h>
#include <scriptmath.h>

#include <cstdio>
#include <cstdlib>

using namespace AngelScript;

// The add-on defines these for its native registration but declares them in no
// header. Its generic registration leaves them out, so scripts lacked closeTo and
// the IEEE conversions; they are wrapped here around the add-on's own functions,
// so each gives what the native set gives.
namespace AngelScript {
float fpFromIEEE(asUINT raw);
asUINT fpToIEEE(float fp);
double fpFromIEEE(asQWORD raw);
asQWORD fpToIEEE(double fp);
bool closeTo(float a, float b, float epsilon);
bool closeTo(double a, double b, double epsilon);
} // namespace AngelScript

namespace {

void Register(asIScriptEngine* engine, const char* declaration, const asSFuncPtr& function) {
    const int result = engine->RegisterGlobalFunction(declaration, function, asCALL_GENERIC);
    if (result >= 0) return;
    std::fprintf(stderr, "Assertion failed: the math function '%s' could not be registered (%d)\n", declaration, result);
    std::abort();
}

} // namespace

void RegisterWholeScriptMath(asIScriptEngine* e) {
    // The declarations and order of the add-on's native registration.
    Register(e, "float fpFromIEEE(uint)", WRAP_FN_PR(fpFromIEEE, (asUINT), float));
    Register(e, "uint fpToIEEE(float)", WRAP_FN_PR(fpToIEEE, (float), asUINT));
    Register(e, "double fpFromIEEE(uint64)", WRAP_FN_PR(fpFromIEEE, (asQWORD), double));
    Register(e, "uint64 fpToIEEE(double)", WRAP_FN_PR(fpToIEEE, (double), asQWORD));
    Register(e, "bool closeTo(float, float, float = 0.00001f)", WRAP_FN_PR(closeTo, (float, float, float), bool));
    Register(e, "bool closeTo(double, double, double = 0.0000000001)", WRAP_FN_PR(closeTo, (double, double, double), bool));
    RegisterScriptMath_Generic(e);
}
