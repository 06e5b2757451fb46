// A script's chain of objects, each holding the next, is freed by the collector in
// one scan once the links were released, not one object per scan of the whole list.

#include "core/script/ScriptObjectLinks.h"

#include <gtest/gtest.h>
#include <scriptarray.h>

#include <string>

// A namespace of its own keeps the directive below out of the program's other files
// (a test program is compiled as one unit).
namespace objectlinkstest {

using namespace AngelScript;

namespace {

const char* const CHAIN = R"(
class Node { Node@ next; array<Node@> others; }
Node@ head;
void build(int count) {
    for (int i = 0; i < count; ++i) { Node n; @n.next = head; n.others.insertLast(head); @head = n; }
}
void drop() { @head = null; }
)";

struct Engine {
    asIScriptEngine* engine = asCreateScriptEngine();
    asIScriptModule* module = nullptr;

    Engine() {
        RegisterScriptArray(engine, false);
        module = engine->GetModule("chain", asGM_ALWAYS_CREATE);
        module->AddScriptSection("chain", CHAIN);
        EXPECT_GE(module->Build(), 0);
    }
    ~Engine() { engine->ShutDownAndRelease(); }

    void run(const std::string& declaration, int argument = 0) {
        asIScriptContext* context = engine->CreateContext();
        ASSERT_GE(context->Prepare(module->GetFunctionByDecl(declaration.c_str())), 0);
        if (declaration.find("int") != std::string::npos) context->SetArgDWord(0, static_cast<asDWORD>(argument));
        EXPECT_EQ(context->Execute(), asEXECUTION_FINISHED);
        context->Release();
    }
    asUINT collected() {
        asUINT held = 0;
        engine->GetGCStatistics(&held);
        return held;
    }
};

} // namespace

TEST(ScriptObjectLinks, AReleasedChainIsFreedInOneScan) {
    Engine e;
    constexpr int NODES = 3 * static_cast<int>(scriptobjects::RELEASE_LINKS_FROM);
    e.run("void build(int)", NODES);
    e.run("void drop()");
    const asUINT held = e.collected();
    ASSERT_GE(held, asUINT{NODES}); // each node and its array
    scriptobjects::ReleaseLinksBeforeTeardown(e.engine);
    // A step of the collector looks at one object: four steps an object free them
    // all. Unreleased, the chain loses one object per scan of the whole list, and
    // the same steps free a handful.
    e.engine->GarbageCollect(asGC_ONE_STEP, 4 * held);
    EXPECT_EQ(e.collected(), 0u);
}

TEST(ScriptObjectLinks, FewObjectsKeepTheLibrarysOwnTeardown) {
    Engine e;
    e.run("void build(int)", 100);
    e.run("void drop()");
    const asUINT held = e.collected();
    scriptobjects::ReleaseLinksBeforeTeardown(e.engine);
    // Nothing let go: the chain still comes down one object per scan.
    e.engine->GarbageCollect(asGC_ONE_STEP, 4 * held);
    EXPECT_GT(e.collected(), held / 2);
    e.engine->GarbageCollect(asGC_FULL_CYCLE);
    EXPECT_EQ(e.collected(), 0u);
}

} // namespace objectlinkstest
