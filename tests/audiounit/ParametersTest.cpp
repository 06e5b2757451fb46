/*
 * Checks that MOQ_Ornitone_Extension_Parameters builds one group of 128 parameters whose values
 * live in a kernel access object. FakeKernel records every setParameter call and serves reads from
 * its own table. The tests can therefore see what the tree pushes to the kernel, in which order,
 * and that reads come from the kernel rather than the tree.
 */
#include "audiounit/MOQ_Ornitone_Extension_Parameters.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {
// Stands in for the kernel adapter: a value table and the arrivals it saw.
class FakeKernel : public KernelParameterAccess {
public:
    // Indexed by address, so it serves exactly the 128 addresses the tree creates.
    AUValue table[128] = {};
    std::vector<std::pair<AUParameterAddress, AUValue>> arrivals;
    void setParameter(AUParameter* p, AUValue v) override {
        arrivals.emplace_back(p->address(), v);
        table[p->address()] = v;
    }
    AUValue valueForParameter(AUParameter* p) override { return table[p->address()]; }
};
} // namespace

// Each of the 128 parameters has an address equal to its position and an identifier and name built
// from that number. Each has range 0 to 1 and starts at 1.0, which the kernel table already holds
// after construction.
TEST(Parameters, TreeShapeIdentifiersAndNames) {
    auto kernel = std::make_shared<FakeKernel>();
    MOQ_Ornitone_Extension_Parameters parameters(kernel);
    auto tree = parameters.parameterTree();
    ASSERT_EQ(tree->children().size(), 1u);
    auto group = std::dynamic_pointer_cast<AUParameterGroup>(tree->children()[0]);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->identifier(), "kGlobalParameters");
    EXPECT_EQ(group->displayName(), "MOQ Ornitone Global");
    ASSERT_EQ(group->children().size(), 128u);
    for (AUParameterAddress a = 0; a < 128; ++a) {
        auto p = std::dynamic_pointer_cast<AUParameter>(group->children()[a]);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->address(), a);
        EXPECT_EQ(p->identifier(), "kParameter" + std::to_string(a));
        EXPECT_EQ(p->displayName(), "Parameter " + std::to_string(a));
        EXPECT_EQ(p->minValue(), 0.0f);
        EXPECT_EQ(p->maxValue(), 1.0f);
        EXPECT_EQ(p->unit(), kAudioUnitParameterUnit_Generic);
        EXPECT_FALSE(p->unitName());
        EXPECT_EQ(p->flags(), 0xC0000000u);
        EXPECT_FALSE(p->valueStrings());
        EXPECT_EQ(p->value(), 1.0f);
        EXPECT_EQ(kernel->table[a], 1.0f);
    }
}

// Construction sends each initial value to the kernel once, in address order. After that, a
// setValue reaches the kernel before any other observer is called.
TEST(Parameters, InitialValuesReachTheKernelOnceThenTheObserverForwards) {
    auto kernel = std::make_shared<FakeKernel>();
    MOQ_Ornitone_Extension_Parameters parameters(kernel);
    ASSERT_EQ(kernel->arrivals.size(), 128u);
    for (AUParameterAddress a = 0; a < 128; ++a) EXPECT_EQ(kernel->arrivals[a], std::make_pair(a, 1.0f));

    kernel->arrivals.clear();
    auto tree = parameters.parameterTree();
    std::vector<AUParameterAddress> windowSaw;
    tree->tokenByAddingParameterObserver([&](AUParameterAddress a, AUValue) {
        // The kernel already holds the value when other observers hear of it.
        EXPECT_EQ(kernel->table[a], 0.25f);
        windowSaw.push_back(a);
    });
    tree->parameterWithAddress(5)->setValue(0.25f);
    EXPECT_EQ(kernel->arrivals, (std::vector<std::pair<AUParameterAddress, AUValue>>{{5, 0.25f}}));
    EXPECT_EQ(windowSaw, (std::vector<AUParameterAddress>{5}));

    kernel->table[7] = 0.5f; // changed behind the tree's back: reads come from the kernel
    EXPECT_EQ(tree->parameterWithAddress(7)->value(), 0.5f);
}

// Values print with two decimals, so 0.126 becomes "0.13". With no argument, the kernel's current
// value is printed.
TEST(Parameters, StringFromValue) {
    auto kernel = std::make_shared<FakeKernel>();
    MOQ_Ornitone_Extension_Parameters parameters(kernel);
    auto p = parameters.parameterTree()->parameterWithAddress(3);
    AUValue v = 0.126f;
    EXPECT_EQ(p->stringFromValue(&v), "0.13");
    kernel->table[3] = 0.5f;
    EXPECT_EQ(p->stringFromValue(), "0.50");
}
