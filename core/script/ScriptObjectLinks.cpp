#include "core/script/ScriptObjectLinks.h"

#include <unordered_map>

using namespace AngelScript;

namespace scriptobjects {

namespace {

// The behaviour the collector itself calls to break a cycle, or null.
asIScriptFunction* ReleaseReferencesOf(asITypeInfo* type) {
    for (asUINT i = 0; i < type->GetBehaviourCount(); ++i) {
        asEBehaviours behaviour{};
        asIScriptFunction* function = type->GetBehaviourByIndex(i, &behaviour);
        if (behaviour == asBEHAVE_RELEASEREFS) return function;
    }
    return nullptr;
}

} // namespace

void ReleaseLinksBeforeTeardown(asIScriptEngine* engine) {
    asUINT held = 0;
    engine->GetGCStatistics(&held);
    if (held < RELEASE_LINKS_FROM) return;
    // Destructors run meanwhile, on this context: asked of the engine, it gets whatever
    // line callback the host gives the library's own calls (a teardown's time bound).
    asIScriptContext* context = engine->RequestContext();
    if (!context) return;
    std::unordered_map<asITypeInfo*, asIScriptFunction*> releaseOf;
    // The collector keeps its own reference to each object, so none is destroyed
    // here and the indices stay valid.
    void* object = nullptr;
    asITypeInfo* type = nullptr;
    for (asUINT i = 0; engine->GetObjectInGC(i, nullptr, &object, &type) >= 0; ++i) {
        if (!object || !type) continue;
        auto found = releaseOf.find(type);
        if (found == releaseOf.end()) found = releaseOf.emplace(type, ReleaseReferencesOf(type)).first;
        if (!found->second || context->Prepare(found->second) < 0) continue;
        // The behaviour takes the engine, as the collector passes it.
        if (context->SetObject(object) < 0 || context->SetArgAddress(0, engine) < 0) continue;
        context->Execute();
    }
    engine->ReturnContext(context);
}

GlobalsHeldOverDiscard::GlobalsHeldOverDiscard(asIScriptModule* module) : engine_(module->GetEngine()) {
    held_.reserve(module->GetGlobalVarCount());
    for (asUINT i = 0; i < module->GetGlobalVarCount(); ++i) {
        int typeId = 0;
        if (module->GetGlobalVar(i, nullptr, nullptr, &typeId) < 0 || !(typeId & asTYPEID_MASK_OBJECT)) continue;
        asITypeInfo* type = engine_->GetTypeInfoById(typeId);
        // Only counted references: a value's destructor is the application's own.
        if (!type || !(type->GetFlags() & asOBJ_REF) || (type->GetFlags() & asOBJ_NOCOUNT)) continue;
        // The address of an object variable is the object; of a handle, the handle.
        void* address = module->GetAddressOfGlobalVar(i);
        void* object = (typeId & asTYPEID_OBJHANDLE) && address ? *static_cast<void**>(address) : address;
        if (!object) continue;
        engine_->AddRefScriptObject(object, type);
        held_.emplace_back(object, type);
    }
}

GlobalsHeldOverDiscard::~GlobalsHeldOverDiscard() {
    for (const auto& [object, type] : held_) engine_->ReleaseScriptObject(object, type);
}

} // namespace scriptobjects
