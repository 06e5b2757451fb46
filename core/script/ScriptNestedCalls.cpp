/*
 * Implements the helpers the array calls share: reading the add-on's per-type comparison cache,
 * raising the add-on's exception, stopping the running script, pausing automatic collection, and
 * running script comparisons. A NestedCalls object is used in order: construct it, Prepare its
 * context() and set the arguments, call execute() per comparison, then call finish() with how the
 * work ended.
 */
#include "core/script/ScriptNestedCalls.h"

#include "core/script/ScriptWatchdog.h"

#include <cstdio>

using namespace AngelScript;

namespace scriptnested {

namespace {
constexpr asPWORD ADD_ON_ARRAY_CACHE = 1000; // the add-on's user-data key
} // namespace

const AddOnArrayCache* addOnArrayCache(const asITypeInfo* arrayType) {
    return static_cast<const AddOnArrayCache*>(arrayType->GetUserData(ADD_ON_ARRAY_CACHE));
}

void raiseNotComparable(const asITypeInfo* arrayType, bool multiple, const char* methods) {
    asIScriptContext* ctx = asGetActiveContext();
    // With no running script there is nowhere to raise the exception, so nothing happens.
    if (!ctx) return;
    const asITypeInfo* subType = arrayType->GetEngine()->GetTypeInfoById(arrayType->GetSubTypeId());
    char text[512];
    std::snprintf(text, sizeof text,
                  multiple ? "Type '%s' has multiple matching %s methods" : "Type '%s' does not have a matching %s method",
                  subType ? subType->GetName() : "?", methods);
    ctx->SetException(text);
}

void stopRunningScript() {
    if (asIScriptContext* ctx = asGetActiveContext()) ctx->Abort();
}

bool WorkCheck::overdue() { return ScriptWatchdog::runningCallOverdue(); }

CollectorPaused::CollectorPaused(asIScriptEngine* engine)
    : engine_(engine && engine->GetEngineProperty(asEP_AUTO_GARBAGE_COLLECT) ? engine : nullptr) {
    if (engine_) engine_->SetEngineProperty(asEP_AUTO_GARBAGE_COLLECT, false);
}

CollectorPaused::~CollectorPaused() {
    if (engine_) engine_->SetEngineProperty(asEP_AUTO_GARBAGE_COLLECT, true);
}

NestedCalls::NestedCalls(asIScriptEngine* engine) : engine_(engine), collector_(engine) {
    ctx_ = asGetActiveContext();
    // If the running context belongs to another engine or PushState fails, the engine gives a
    // context of its own instead.
    if (ctx_ && ctx_->GetEngine() == engine && ctx_->PushState() >= 0) {
        nested_ = true;
    } else {
        ctx_ = engine->RequestContext();
    }
}

bool NestedCalls::execute() {
    const int state = ctx_->Execute();
    if (state == asEXECUTION_FINISHED) return true;
    if (state == asEXECUTION_EXCEPTION) {
        halt_ = Halt::exception;
        // Kept here: the text is the context's until the state is popped.
        const char* text = ctx_->GetExceptionString();
        std::snprintf(exception_, sizeof exception_, "%s", text ? text : "");
    } else {
        halt_ = Halt::aborted;
    }
    return false;
}

void NestedCalls::finish(Halt how) {
    if (!ctx_) return;
    // A context from the engine is simply handed back, and `how` is ignored.
    if (!nested_) {
        engine_->ReturnContext(ctx_);
        return;
    }
    ctx_->PopState();
    // Abort makes the outer script stop at its next instruction.
    if (how == Halt::time || how == Halt::aborted)
        ctx_->Abort();
    else if (how == Halt::exception)
        ctx_->SetException(exception_);
}

} // namespace scriptnested
