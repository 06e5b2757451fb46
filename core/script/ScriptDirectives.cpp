/*
 * Gets the builder's preprocessed text by running its section pass on a scratch module, which is
 * then discarded. Any failure returns the input unchanged.
 */
#include "core/script/ScriptDirectives.h"

#include <scriptbuilder.h>

using namespace AngelScript;

namespace scriptdirectives {
namespace {

// The builder's own pass over one section, kept apart from the build.
class Blanker : public CScriptBuilder {
public:
    std::string run(asIScriptEngine& engine, std::string_view code) {
        if (StartNewModule(&engine, "moq.directives") < 0) return std::string(code);
        SetIncludeCallback([](const char*, const char*, CScriptBuilder*, void*) { return 0; }, nullptr);
        SetPragmaCallback([](const std::string&, CScriptBuilder&, void*) { return 0; }, nullptr);
        std::string text;
        if (code.empty() || ProcessScriptSection(code.data(), static_cast<unsigned>(code.size()), "", 0) < 0)
            text.assign(code);
        else
            text = std::move(modifiedScript);
        module->Discard();
        return text;
    }
};

} // namespace

// A new Blanker is made for each call, so no builder state carries over between calls.
std::string compiledText(asIScriptEngine& engine, std::string_view code) { return Blanker().run(engine, code); }

} // namespace scriptdirectives
