#pragma once
// The script engine as an add-on's registration sees it: every call goes on to the
// real engine, except that a declaration the host bounds itself is registered with the
// host's stand-in (generic convention). The stand-in's auxiliary is the add-on's own
// function when that is a plain function (not a class method), so the stand-in can
// check first and then call it with the signature its declaration implies.
// Used on the building thread while an engine is configured.

#include <angelscript.h>

#include <cstddef>
#include <cstring>
#include <span>

// Passed to the add-on wherever it expects an `asIScriptEngine*`, so the add-on's registration
// code runs unchanged against the table.
class ScriptRegistrationFilter final : public AngelScript::asIScriptEngine {
public:
    // One row of the table: an object name and a declaration that, when registered by the add-on,
    // are redirected to the host's own function.
    struct StandIn {
        const char* object;      // the type, or null for a global function
        const char* declaration; // exactly as the add-on registers it
        AngelScript::asGENFUNC_t function;
        // For a method on a script's hot path (an array's `[]`), instead of `function`: a
        // native function taking the object last, which the engine calls far faster.
        AngelScript::asSFuncPtr objectLast = {};
    };

    // The span is only viewed, not copied, so the StandIn array and every string it points to must
    // outlive the filter. `engine_` gets no reference count from it, so the caller keeps the
    // engine alive.
    ScriptRegistrationFilter(AngelScript::asIScriptEngine* engine, std::span<const StandIn> standIns)
        : engine_(engine), standIns_(standIns) {}

    // How many stand-ins were registered in the add-on's place: each one, once, when
    // the table matches what the add-on registers.
    std::size_t replaced() const { return replaced_; }

    // Not reference counted: it lives on the stack of the configuring code.
    int AddRef() const override { return 1; }
    // Neither this nor AddRef reaches the wrapped engine, so an add-on balancing its references
    // through the filter leaves the real engine's count as it was.
    int Release() const override { return 1; }
    // Returns success without calling the wrapped engine, so shutting down through the filter
    // never shuts the real engine down.
    int ShutDownAndRelease() override { return 0; }

    int RegisterGlobalFunction(const char* declaration, const AngelScript::asSFuncPtr& funcPointer,
                               AngelScript::asDWORD callConv, void* auxiliary) override {
        // Example: a table row {null, "void f()"} matches this call with "void f()", and
        // `replaced_` becomes 1. A row with a non-null object never matches a global function.
        if (const StandIn* standIn = find(nullptr, declaration))
            return engine_->RegisterGlobalFunction(declaration, asFUNCTION(standIn->function),
                                                   AngelScript::asCALL_GENERIC, original(funcPointer, callConv));
        // No row matched: the registration reaches the engine exactly as the add-on made it,
        // auxiliary included.
        return engine_->RegisterGlobalFunction(declaration, funcPointer, callConv, auxiliary);
    }
    int RegisterObjectMethod(const char* obj, const char* declaration, const AngelScript::asSFuncPtr& funcPointer,
                             AngelScript::asDWORD callConv, void* auxiliary, int compositeOffset,
                             bool isCompositeIndirect) override {
        // Matching uses the object name and the declaration text, byte for byte, so "void f( )"
        // does not match a row for "void f()".
        if (const StandIn* standIn = find(obj, declaration)) {
            // A default-built `objectLast` has flag 0, so this branch is taken only for rows that
            // filled it in. Such a row's `function` is then not used for this method.
            if (standIn->objectLast.flag != 0)
                return engine_->RegisterObjectMethod(obj, declaration, standIn->objectLast,
                                                     AngelScript::asCALL_CDECL_OBJLAST);
            return engine_->RegisterObjectMethod(obj, declaration, asFUNCTION(standIn->function),
                                                 AngelScript::asCALL_GENERIC, original(funcPointer, callConv));
        }
        return engine_->RegisterObjectMethod(obj, declaration, funcPointer, callConv, auxiliary, compositeOffset,
                                             isCompositeIndirect);
    }
    int RegisterObjectBehaviour(const char* obj, AngelScript::asEBehaviours behaviour, const char* declaration,
                                const AngelScript::asSFuncPtr& funcPointer, AngelScript::asDWORD callConv,
                                void* auxiliary, int compositeOffset, bool isCompositeIndirect) override {
        // Only the object and declaration are compared; the behaviour kind is not. A row therefore
        // replaces whichever behaviour the add-on registers with that declaration.
        if (const StandIn* standIn = find(obj, declaration))
            return engine_->RegisterObjectBehaviour(obj, behaviour, declaration, asFUNCTION(standIn->function),
                                                    AngelScript::asCALL_GENERIC, original(funcPointer, callConv));
        // Unmatched behaviours pass through with every argument, composite settings included.
        return engine_->RegisterObjectBehaviour(obj, behaviour, declaration, funcPointer, callConv, auxiliary,
                                                compositeOffset, isCompositeIndirect);
    }

    // ---- everything else goes to the engine unchanged ----
    int SetEngineProperty(AngelScript::asEEngineProp property, AngelScript::asPWORD value) override {
        // From here on, each call forwards to the wrapped engine and returns its result, so
        // whatever they create or look up belongs to the real engine.
        return engine_->SetEngineProperty(property, value);
    }
    AngelScript::asPWORD GetEngineProperty(AngelScript::asEEngineProp property) const override {
        return engine_->GetEngineProperty(property);
    }
    int SetMessageCallback(const AngelScript::asSFuncPtr& callback, void* obj, AngelScript::asDWORD callConv) override {
        return engine_->SetMessageCallback(callback, obj, callConv);
    }
    int ClearMessageCallback() override { return engine_->ClearMessageCallback(); }
    int WriteMessage(const char* section, int row, int col, AngelScript::asEMsgType type,
                     const char* message) override {
        return engine_->WriteMessage(section, row, col, type, message);
    }
    int SetJITCompiler(AngelScript::asIJITCompiler* compiler) override { return engine_->SetJITCompiler(compiler); }
    AngelScript::asIJITCompiler* GetJITCompiler() const override { return engine_->GetJITCompiler(); }
    AngelScript::asUINT GetGlobalFunctionCount() const override { return engine_->GetGlobalFunctionCount(); }
    AngelScript::asIScriptFunction* GetGlobalFunctionByIndex(AngelScript::asUINT index) const override {
        return engine_->GetGlobalFunctionByIndex(index);
    }
    AngelScript::asIScriptFunction* GetGlobalFunctionByDecl(const char* declaration) const override {
        return engine_->GetGlobalFunctionByDecl(declaration);
    }
    // Properties, types, enums, funcdefs and typedefs are never compared against the table. Only
    // the three function registrations above can be replaced.
    int RegisterGlobalProperty(const char* declaration, void* pointer) override {
        return engine_->RegisterGlobalProperty(declaration, pointer);
    }
    AngelScript::asUINT GetGlobalPropertyCount() const override { return engine_->GetGlobalPropertyCount(); }
    int GetGlobalPropertyByIndex(AngelScript::asUINT index, const char** name, const char** nameSpace, int* typeId,
                                 bool* isConst, const char** configGroup, void** pointer,
                                 AngelScript::asDWORD* accessMask) const override {
        return engine_->GetGlobalPropertyByIndex(index, name, nameSpace, typeId, isConst, configGroup, pointer,
                                                 accessMask);
    }
    int GetGlobalPropertyIndexByName(const char* name) const override {
        return engine_->GetGlobalPropertyIndexByName(name);
    }
    int GetGlobalPropertyIndexByDecl(const char* decl) const override {
        return engine_->GetGlobalPropertyIndexByDecl(decl);
    }
    // A type registered here exists on the real engine, so a later matched method or behaviour on
    // it is registered there too.
    int RegisterObjectType(const char* obj, int byteSize, AngelScript::asDWORD flags) override {
        return engine_->RegisterObjectType(obj, byteSize, flags);
    }
    int RegisterObjectProperty(const char* obj, const char* declaration, int byteOffset, int compositeOffset,
                               bool isCompositeIndirect) override {
        return engine_->RegisterObjectProperty(obj, declaration, byteOffset, compositeOffset, isCompositeIndirect);
    }
    int RegisterInterface(const char* name) override { return engine_->RegisterInterface(name); }
    int RegisterInterfaceMethod(const char* intf, const char* declaration) override {
        return engine_->RegisterInterfaceMethod(intf, declaration);
    }
    AngelScript::asUINT GetObjectTypeCount() const override { return engine_->GetObjectTypeCount(); }
    AngelScript::asITypeInfo* GetObjectTypeByIndex(AngelScript::asUINT index) const override {
        return engine_->GetObjectTypeByIndex(index);
    }
    int RegisterStringFactory(const char* datatype, AngelScript::asIStringFactory* factory) override {
        return engine_->RegisterStringFactory(datatype, factory);
    }
    int GetStringFactoryReturnTypeId(AngelScript::asDWORD* flags) const override {
        return engine_->GetStringFactoryReturnTypeId(flags);
    }
    int RegisterDefaultArrayType(const char* type) override { return engine_->RegisterDefaultArrayType(type); }
    int GetDefaultArrayTypeId() const override { return engine_->GetDefaultArrayTypeId(); }
    int RegisterEnum(const char* type) override { return engine_->RegisterEnum(type); }
    int RegisterEnumValue(const char* type, const char* name, int value) override {
        return engine_->RegisterEnumValue(type, name, value);
    }
    AngelScript::asUINT GetEnumCount() const override { return engine_->GetEnumCount(); }
    AngelScript::asITypeInfo* GetEnumByIndex(AngelScript::asUINT index) const override {
        return engine_->GetEnumByIndex(index);
    }
    int RegisterFuncdef(const char* decl) override { return engine_->RegisterFuncdef(decl); }
    AngelScript::asUINT GetFuncdefCount() const override { return engine_->GetFuncdefCount(); }
    AngelScript::asITypeInfo* GetFuncdefByIndex(AngelScript::asUINT index) const override {
        return engine_->GetFuncdefByIndex(index);
    }
    int RegisterTypedef(const char* type, const char* decl) override { return engine_->RegisterTypedef(type, decl); }
    AngelScript::asUINT GetTypedefCount() const override { return engine_->GetTypedefCount(); }
    AngelScript::asITypeInfo* GetTypedefByIndex(AngelScript::asUINT index) const override {
        return engine_->GetTypedefByIndex(index);
    }
    int BeginConfigGroup(const char* groupName) override { return engine_->BeginConfigGroup(groupName); }
    int EndConfigGroup() override { return engine_->EndConfigGroup(); }
    int RemoveConfigGroup(const char* groupName) override { return engine_->RemoveConfigGroup(groupName); }
    AngelScript::asDWORD SetDefaultAccessMask(AngelScript::asDWORD defaultMask) override {
        return engine_->SetDefaultAccessMask(defaultMask);
    }
    int SetDefaultNamespace(const char* nameSpace) override { return engine_->SetDefaultNamespace(nameSpace); }
    const char* GetDefaultNamespace() const override { return engine_->GetDefaultNamespace(); }
    AngelScript::asIScriptModule* GetModule(const char* module, AngelScript::asEGMFlags flag) override {
        return engine_->GetModule(module, flag);
    }
    int DiscardModule(const char* module) override { return engine_->DiscardModule(module); }
    AngelScript::asUINT GetModuleCount() const override { return engine_->GetModuleCount(); }
    AngelScript::asIScriptModule* GetModuleByIndex(AngelScript::asUINT index) const override {
        return engine_->GetModuleByIndex(index);
    }
    AngelScript::asIScriptFunction* GetFunctionById(int funcId) const override {
        return engine_->GetFunctionById(funcId);
    }
    int GetTypeIdByDecl(const char* decl) const override { return engine_->GetTypeIdByDecl(decl); }
    const char* GetTypeDeclaration(int typeId, bool includeNamespace) const override {
        return engine_->GetTypeDeclaration(typeId, includeNamespace);
    }
    int GetSizeOfPrimitiveType(int typeId) const override { return engine_->GetSizeOfPrimitiveType(typeId); }
    AngelScript::asITypeInfo* GetTypeInfoById(int typeId) const override { return engine_->GetTypeInfoById(typeId); }
    AngelScript::asITypeInfo* GetTypeInfoByName(const char* name) const override {
        return engine_->GetTypeInfoByName(name);
    }
    AngelScript::asITypeInfo* GetTypeInfoByDecl(const char* decl) const override {
        return engine_->GetTypeInfoByDecl(decl);
    }
    AngelScript::asIScriptContext* CreateContext() override { return engine_->CreateContext(); }
    void* CreateScriptObject(const AngelScript::asITypeInfo* type) override {
        return engine_->CreateScriptObject(type);
    }
    void* CreateScriptObjectCopy(void* obj, const AngelScript::asITypeInfo* type) override {
        return engine_->CreateScriptObjectCopy(obj, type);
    }
    void* CreateUninitializedScriptObject(const AngelScript::asITypeInfo* type) override {
        return engine_->CreateUninitializedScriptObject(type);
    }
    AngelScript::asIScriptFunction* CreateDelegate(AngelScript::asIScriptFunction* func, void* obj) override {
        return engine_->CreateDelegate(func, obj);
    }
    int AssignScriptObject(void* dstObj, void* srcObj, const AngelScript::asITypeInfo* type) override {
        return engine_->AssignScriptObject(dstObj, srcObj, type);
    }
    void ReleaseScriptObject(void* obj, const AngelScript::asITypeInfo* type) override {
        engine_->ReleaseScriptObject(obj, type);
    }
    void AddRefScriptObject(void* obj, const AngelScript::asITypeInfo* type) override {
        engine_->AddRefScriptObject(obj, type);
    }
    int RefCastObject(void* obj, AngelScript::asITypeInfo* fromType, AngelScript::asITypeInfo* toType, void** newPtr,
                      bool useOnlyImplicitCast) override {
        return engine_->RefCastObject(obj, fromType, toType, newPtr, useOnlyImplicitCast);
    }
    AngelScript::asILockableSharedBool*
    GetWeakRefFlagOfScriptObject(void* obj, const AngelScript::asITypeInfo* type) const override {
        return engine_->GetWeakRefFlagOfScriptObject(obj, type);
    }
    AngelScript::asIScriptContext* RequestContext() override { return engine_->RequestContext(); }
    void ReturnContext(AngelScript::asIScriptContext* ctx) override { engine_->ReturnContext(ctx); }
    int SetContextCallbacks(AngelScript::asREQUESTCONTEXTFUNC_t requestCtx,
                            AngelScript::asRETURNCONTEXTFUNC_t returnCtx, void* param) override {
        return engine_->SetContextCallbacks(requestCtx, returnCtx, param);
    }
    AngelScript::asETokenClass ParseToken(const char* string, size_t stringLength,
                                          AngelScript::asUINT* tokenLength) const override {
        return engine_->ParseToken(string, stringLength, tokenLength);
    }
    int GarbageCollect(AngelScript::asDWORD flags, AngelScript::asUINT numIterations) override {
        return engine_->GarbageCollect(flags, numIterations);
    }
    void GetGCStatistics(AngelScript::asUINT* currentSize, AngelScript::asUINT* totalDestroyed,
                         AngelScript::asUINT* totalDetected, AngelScript::asUINT* newObjects,
                         AngelScript::asUINT* totalNewDestroyed) const override {
        engine_->GetGCStatistics(currentSize, totalDestroyed, totalDetected, newObjects, totalNewDestroyed);
    }
    int NotifyGarbageCollectorOfNewObject(void* obj, AngelScript::asITypeInfo* type) override {
        return engine_->NotifyGarbageCollectorOfNewObject(obj, type);
    }
    int GetObjectInGC(AngelScript::asUINT idx, AngelScript::asUINT* seqNbr, void** obj,
                      AngelScript::asITypeInfo** type) override {
        return engine_->GetObjectInGC(idx, seqNbr, obj, type);
    }
    void GCEnumCallback(void* reference) override { engine_->GCEnumCallback(reference); }
    void ForwardGCEnumReferences(void* ref, AngelScript::asITypeInfo* type) override {
        engine_->ForwardGCEnumReferences(ref, type);
    }
    void ForwardGCReleaseReferences(void* ref, AngelScript::asITypeInfo* type) override {
        engine_->ForwardGCReleaseReferences(ref, type);
    }
    void SetCircularRefDetectedCallback(AngelScript::asCIRCULARREFFUNC_t callback, void* param) override {
        engine_->SetCircularRefDetectedCallback(callback, param);
    }
    // User data is stored on the real engine, so data set through the filter can be read back from
    // the engine itself.
    void* SetUserData(void* data, AngelScript::asPWORD type) override { return engine_->SetUserData(data, type); }
    void* GetUserData(AngelScript::asPWORD type) const override { return engine_->GetUserData(type); }
    void SetEngineUserDataCleanupCallback(AngelScript::asCLEANENGINEFUNC_t callback,
                                          AngelScript::asPWORD type) override {
        engine_->SetEngineUserDataCleanupCallback(callback, type);
    }
    void SetModuleUserDataCleanupCallback(AngelScript::asCLEANMODULEFUNC_t callback,
                                          AngelScript::asPWORD type) override {
        engine_->SetModuleUserDataCleanupCallback(callback, type);
    }
    void SetContextUserDataCleanupCallback(AngelScript::asCLEANCONTEXTFUNC_t callback,
                                           AngelScript::asPWORD type) override {
        engine_->SetContextUserDataCleanupCallback(callback, type);
    }
    void SetFunctionUserDataCleanupCallback(AngelScript::asCLEANFUNCTIONFUNC_t callback,
                                            AngelScript::asPWORD type) override {
        engine_->SetFunctionUserDataCleanupCallback(callback, type);
    }
    void SetTypeInfoUserDataCleanupCallback(AngelScript::asCLEANTYPEINFOFUNC_t callback,
                                            AngelScript::asPWORD type) override {
        engine_->SetTypeInfoUserDataCleanupCallback(callback, type);
    }
    void SetScriptObjectUserDataCleanupCallback(AngelScript::asCLEANSCRIPTOBJECTFUNC_t callback,
                                                AngelScript::asPWORD type) override {
        engine_->SetScriptObjectUserDataCleanupCallback(callback, type);
    }
    int SetTranslateAppExceptionCallback(AngelScript::asSFuncPtr callback, void* param, int callConv) override {
        return engine_->SetTranslateAppExceptionCallback(callback, param, callConv);
    }

private:
    // Returns the first row in table order that matches, so a duplicated row after it is never
    // used. `declaration` goes to strcmp, so it must be non-null, as must each row's
    // `declaration`.
    const StandIn* find(const char* object, const char* declaration) {
        for (const StandIn& standIn : standIns_) {
            // Two null objects match (a global row), and two non-null objects match when their
            // names are equal. One null and one non-null never match.
            const bool sameObject =
                object && standIn.object ? std::strcmp(object, standIn.object) == 0 : !object && !standIn.object;
            if (sameObject && std::strcmp(declaration, standIn.declaration) == 0) {
                // Counted on every match, so an add-on registering the same matched declaration
                // twice raises the count by two.
                ++replaced_;
                return &standIn;
            }
        }
        return nullptr;
    }
    // The add-on's function, for the stand-in to call; none for a class method.
    static void* original(const AngelScript::asSFuncPtr& funcPointer, AngelScript::asDWORD callConv) {
        using namespace AngelScript;
        // Only the generic and cdecl family count as plain. Any other convention, such as the
        // thiscall family or stdcall, gives a null auxiliary.
        const bool plain = callConv == asCALL_GENERIC || callConv == asCALL_CDECL || callConv == asCALL_CDECL_OBJLAST ||
                           callConv == asCALL_CDECL_OBJFIRST;
        return plain ? reinterpret_cast<void*>(funcPointer.ptr.f.func) : nullptr;
    }

    AngelScript::asIScriptEngine* const engine_;
    // The replacement table, looked up linearly for each of the three function registrations.
    const std::span<const StandIn> standIns_;
    // Starts at zero and only `find` changes it, one for each matched registration.
    std::size_t replaced_ = 0;
};
