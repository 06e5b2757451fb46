/*
 * These tests build a tree with parameter a at the top, b inside group outer, and c inside group
 * inner, which sits in outer. They check that flattening keeps child order, lookup by address, and
 * that key paths join group identifiers with dots. They also check how a value change reaches the
 * implementor and then the observers, how reads go through the nearest value provider, and how
 * values become text.
 */
#include "platform/audio/AUParameterTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Each parameter's identifier is "p" plus its address. Its range is 0 to 10, it is readable and
// writable, and it may carry value strings.
std::shared_ptr<AUParameter> makeParam(AUParameterAddress a, std::optional<std::vector<std::string>> strings = {}) {
    return AUParameterTree::createParameterWithIdentifier(
        "p" + std::to_string(a), "P " + std::to_string(a), a, 0.0f, 10.0f, kAudioUnitParameterUnit_Generic,
        std::nullopt, kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_IsWritable, std::move(strings),
        std::nullopt);
}

struct Fixture {
    std::shared_ptr<AUParameter> a = makeParam(1), b = makeParam(2), c = makeParam(3);
    std::shared_ptr<AUParameterGroup> inner = AUParameterTree::createGroupWithIdentifier("inner", "Inner", {c});
    std::shared_ptr<AUParameterGroup> outer = AUParameterTree::createGroupWithIdentifier("outer", "Outer", {b, inner});
    std::shared_ptr<AUParameterTree> tree = AUParameterTree::createTreeWithChildren({a, outer});
};
} // namespace

TEST(AUParameterTree, ShapeLookupAndKeyPaths) {
    Fixture f;
    // The flattening is depth first in child order, so b comes before c even though c is nested
    // deeper.
    auto all = f.tree->allParameters();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], f.a);
    EXPECT_EQ(all[1], f.b);
    EXPECT_EQ(all[2], f.c);
    EXPECT_EQ(f.tree->parameterWithAddress(3), f.c);
    EXPECT_EQ(f.tree->parameterWithAddress(99), nullptr);
    // A nested parameter's key path is "outer.inner.p3". A top-level parameter's path is just its
    // identifier.
    EXPECT_EQ(f.c->keyPath(), "outer.inner.p3");
    EXPECT_EQ(f.a->keyPath(), "p1");
    EXPECT_EQ(f.c->parent(), f.inner);
}

TEST(AUParameterTree, ImplementorObserverRunsFirstThenObserversExceptOriginator) {
    Fixture f;
    std::vector<std::string> calls;
    f.tree->setImplementorValueObserver([&](AUParameter* p, AUValue v) {
        calls.push_back("implementor " + std::to_string(p->address()) + " " + std::to_string(v));
    });
    auto onTree = f.tree->tokenByAddingParameterObserver(
        [&](AUParameterAddress a, AUValue) { calls.push_back("tree " + std::to_string(a)); });
    auto onGroup = f.outer->tokenByAddingParameterObserver(
        [&](AUParameterAddress a, AUValue) { calls.push_back("group " + std::to_string(a)); });

    f.c->setValue(0.5f);
    // The implementor is told first. Observers follow from the nearest group outward, so outer's
    // comes before the tree's.
    EXPECT_EQ(calls, (std::vector<std::string>{"implementor 3 0.500000", "group 3", "tree 3"}));

    calls.clear();
    f.c->setValue(0.25f, onGroup); // the originator is not told of its own change
    EXPECT_EQ(calls, (std::vector<std::string>{"implementor 3 0.250000", "tree 3"}));

    calls.clear();
    f.tree->removeParameterObserverWithToken(onTree);
    // Parameter a is not under outer, and the tree's observer is gone, so no observer remains for
    // it.
    f.a->setValue(1.0f); // outside the group: only the implementor
    EXPECT_EQ(calls, (std::vector<std::string>{"implementor 1 1.000000"}));
}

TEST(AUParameterTree, ProviderAnswersReadsAndNearestCallbackWins) {
    Fixture f;
    f.b->setValue(4.0f);
    EXPECT_EQ(f.b->value(), 4.0f);
    f.tree->setImplementorValueProvider([](AUParameter* p) { return static_cast<AUValue>(p->address()) * 10; });
    // Once the tree has a provider, reads ignore the stored 4 and return the address times 10,
    // which for b is 2 × 10 = 20.
    EXPECT_EQ(f.b->value(), 20.0f);
    f.outer->setImplementorValueProvider([](AUParameter*) { return 7.0f; });
    // Outer's provider is nearer to c than the tree's, so it wins. Parameter a sits above outer
    // and still reads from the tree's provider: 1 × 10 = 10.
    EXPECT_EQ(f.c->value(), 7.0f);
    EXPECT_EQ(f.a->value(), 10.0f);
}

TEST(AUParameterTree, StringFromValueTexts) {
    auto p = makeParam(0, std::vector<std::string>{"Off", "On"});
    auto plain = makeParam(1);
    auto tree = AUParameterTree::createTreeWithChildren({p, plain});
    AUValue one = 1.0f, big = 5.0f, third = 1.0f / 3;
    // Value 1 picks the second value string. Value 5 falls past the two strings and is printed as
    // a number with two decimals, and a parameter without strings prints 1/3 as "0.33".
    EXPECT_EQ(p->stringFromValue(&one), "On");
    EXPECT_EQ(p->stringFromValue(&big), "5.00"); // past the value strings: the number
    EXPECT_EQ(plain->stringFromValue(&third), "0.33");
    tree->setImplementorStringFromValueCallback(
        [](AUParameter* param, const AUValue* v) { return param->identifier() + (v ? "=" : "?"); });
    EXPECT_EQ(plain->stringFromValue(&one), "p1=");
    EXPECT_EQ(plain->stringFromValue(), "p1?");
}
