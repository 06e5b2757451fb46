/*
 * Tests for SDO::CPointerList, a list of untyped pointers with a movable current position. The
 * fixture fills it with the addresses of its own ints. contents() walks the list from Rewind
 * through Next until a null comes back, so calling it also leaves the position past the end. The
 * tests cover null pushes, LIFO popping, indexed access, deletion by pointer and by index, copying
 * versus taking over entries, lending the storage out as a raw array, an overridden Push, and
 * clearing or destroying without touching the pointed-to objects.
 */
#include "dsp/CPointerList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct PointerListTest : ::testing::Test {
    int a = 1, b = 2, c = 3, d = 4;
    SDO::CPointerList list;

    void fill() {
        list.Push(&a);
        list.Push(&b);
        list.Push(&c);
    }
    std::vector<void*> contents() {
        std::vector<void*> out;
        // Ending the walk on a null from Next is sound because Push ignores null, as the first
        // test checks, so no stored entry can stop the loop early.
        list.Rewind();
        while (void* p = list.Next()) out.push_back(p);
        return out;
    }
};

TEST_F(PointerListTest, PushIgnoresNullAndKeepsOrder) {
    list.Push(nullptr);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.First(), nullptr);
    fill();
    list.Add(&d);
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(contents(), (std::vector<void*>{&a, &b, &c, &d}));
    // Once contents() has run off the end, both Next and Current keep reporting null until the
    // list is rewound.
    EXPECT_EQ(list.Next(), nullptr);
    EXPECT_EQ(list.Current(), nullptr);
}

TEST_F(PointerListTest, PopIsLastInFirstOut) {
    EXPECT_EQ(list.Pop(), nullptr);
    fill();
    EXPECT_EQ(list.Pop(), &c);
    // Popping c moves the position to the new last element, b.
    EXPECT_EQ(list.Current(), &b);
    EXPECT_EQ(list.Last(), &b);
    EXPECT_EQ(list.Pop(), &b);
    EXPECT_EQ(list.Pop(), &a);
    EXPECT_EQ(list.First(), nullptr);
    EXPECT_EQ(list.Last(), nullptr);
    EXPECT_EQ(list.Current(), nullptr);
    list.Push(&d);
    EXPECT_EQ(list.First(), &d);
    EXPECT_EQ(list.Count(), 1);
}

TEST_F(PointerListTest, AtMovesThePositionOnlyWhenInRange) {
    fill();
    // At(1) returns b and leaves the position one step further on, at c.
    EXPECT_EQ(list.At(1), &b);
    EXPECT_EQ(list.Current(), &c);
    EXPECT_EQ((list)[0], &a);
    list.Rewind();
    // With 3 entries, indices 3 and -1 are out of range: both return null and the position stays
    // at a from Rewind.
    EXPECT_EQ(list.At(3), nullptr);
    EXPECT_EQ(list.At(-1), nullptr);
    EXPECT_EQ(list.Current(), &a);
}

TEST_F(PointerListTest, DeleteByPointer) {
    fill();
    // The list is now a, b, c, b, so the test can check that only the first b is removed.
    list.Push(&b);
    list.Rewind();
    list.Delete(nullptr);
    EXPECT_EQ(list.Current(), &a);
    // An absent pointer removes nothing, yet the search still leaves the position at null.
    list.Delete(&d);
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Current(), nullptr);
    list.Delete(&b); // only the first occurrence goes
    // After the removal the position sits on the entry that followed the deleted one.
    EXPECT_EQ(list.Current(), &c);
    EXPECT_EQ(contents(), (std::vector<void*>{&a, &c, &b}));
    list.Delete(&a);
    list.Delete(&b);
    EXPECT_EQ(list.First(), &c);
    EXPECT_EQ(list.Last(), &c);
    EXPECT_EQ(list.Count(), 1);
}

TEST_F(PointerListTest, DeleteByIndex) {
    fill();
    // Both indices fall outside 0..2, so the count stays at 3.
    list.Delete(3);
    list.Delete(-1);
    EXPECT_EQ(list.Count(), 3);
    list.Delete(2);
    EXPECT_EQ(list.Last(), &b);
    list.Delete(0);
    EXPECT_EQ(contents(), (std::vector<void*>{&b}));
    EXPECT_EQ(list.First(), &b);
}

TEST_F(PointerListTest, AssignmentCopiesAndAssignMoves) {
    fill();
    SDO::CPointerList copy;
    copy.Push(&d);
    // Copying replaces the earlier entry d and leaves the source's three entries in place; Assign
    // below takes them over and empties the source.
    copy = list;
    EXPECT_EQ(copy.Count(), 3);
    EXPECT_EQ(list.Count(), 3);
    SDO::CPointerList moved;
    moved.Assign(list);
    EXPECT_EQ(moved.Count(), 3);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(moved.At(2), &c);
}

TEST_F(PointerListTest, SelfAssignmentKeepsThePointers) {
    fill();
    SDO::CPointerList& self = list;
    // Self-assignment through a reference must not empty the list before it reads the entries it
    // copies.
    list = self;
    EXPECT_EQ(contents(), (std::vector<void*>{&a, &b, &c}));
    list.Assign(self);
    EXPECT_EQ(contents(), (std::vector<void*>{&a, &b, &c}));
}

TEST_F(PointerListTest, ArrayOperation) {
    EXPECT_EQ(list.BeginArrayOperation(), nullptr);
    list.EndArrayOperation();
    EXPECT_EQ(list.Count(), 0);

    fill();
    // While the array is lent out, the list reports no entries.
    void** entries = list.BeginArrayOperation();
    ASSERT_NE(entries, nullptr);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(entries[0], &a);
    std::swap(entries[0], entries[2]);
    // The array is now c, null, a; null slots are dropped when the array is taken back, which
    // leaves c, a.
    entries[1] = nullptr;
    list.Push(&d); // discarded when the array is taken back
    list.EndArrayOperation();
    EXPECT_EQ(contents(), (std::vector<void*>{&c, &a}));
    EXPECT_EQ(list.Last(), &a);
}

TEST_F(PointerListTest, OverriddenPushChangesAddAndAssignment) {
    // Add and operator= both go through the virtual Push: one Add plus three copied entries gives
    // 4 calls.
    struct Counting : SDO::CPointerList {
        int pushes = 0;
        void Push(void* p) override {
            ++pushes;
            CPointerList::Push(p);
        }
    } counting;
    fill();
    counting.Add(&d);
    static_cast<SDO::CPointerList&>(counting) = list;
    EXPECT_EQ(counting.pushes, 4);
    EXPECT_EQ(counting.Count(), 3);
}

TEST(PointerListLifetime, ClearAndDestructionLeaveObjectsAlone) {
    std::vector<int> owned(5000, 7);
    {
        SDO::CPointerList list;
        for (int& v : owned) list.Push(&v);
        EXPECT_EQ(list.Count(), 5000);
    } // a long chain is released without recursion
    SDO::CPointerList list;
    list.Push(&owned[0]);
    // Clear only forgets the pointer; the int it pointed to keeps its value 7.
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(owned[0], 7);
}

} // namespace
