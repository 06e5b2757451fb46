// A script stopped at its budget with a hundred thousand objects that hold one another
// comes down off the render thread without growing the heap: while the library
// collects them, what it makes takes the blocks they gave back, and its collector
// runs only when asked (on its own it mapped the objects still linked, a node each).

#include "platform/dispatch/ScriptMemoryPool.h"
#include "tests/common/HeapBytes.h"
#include "tests/core/script/ScriptHostFixture.h"

#include <thread>

TEST_F(ScriptHostTest, AStoppedChainOfObjectsComesDownWithoutGrowingTheHeap) {
    constexpr size_t BUDGET = size_t{16} << 20;
    ScriptMemoryPool::prepare();
    host.SetMemoryBudget(BUDGET);
    const std::string path = Script("class Node { Node@ next; dictionary d; }\nNode@ head;\n"
                                    "void onCreate() {}\nvoid onMIDIEvents() {}\nvoid onParameterEvents() {}\n"
                                    "int onProcess() { while (true) { Node x; @x.next = head; @head = x; "
                                    "x.d.set('k', 1); } return 0; }\n");
    int created = -2, processed = -2;
    std::thread render([&] {
        ScriptMemoryPool::useOnThisThread();
        created = host.SetupScript(path.c_str());
        processed = host.Execute_Process();
        AngelScript::asThreadCleanup();
    });
    render.join();
    ASSERT_EQ(created, 0);
    EXPECT_EQ(processed, -1);
    EXPECT_TRUE(host.OutOfMemory());

    const long long before = moqtest::heapBytesInUse();
    moqtest::resetHeapPeak();
    host.FinalizeScript();
    EXPECT_LT(moqtest::heapPeakBytes() - before, 256 << 10);
    AngelScript::asThreadCleanup();
    EXPECT_EQ(host.MemoryInUse(), 0u);
}
