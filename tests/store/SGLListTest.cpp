/*
 * Tests SGLList, a circular doubly linked list with Head and Tail and a Cursor that remembers the
 * last node reached and its CursorIndex. Get(i) walks to the node from the cursor and, for an
 * index past the end, first appends default elements up to it. Add, Delete, Clear and
 * StableSortFrom relink nodes, so the tests check that elements keep their addresses and that the
 * chain stays closed. They also check that the cursor always names the node at its index.
 */
#include "store/SGLList.h"
#include "store/ListRecords.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

TEST(SGLList, GetPastTheEndAppendsDefaultsUpToTheIndex)
{
    SGLList<int> list;
    EXPECT_EQ(list.Count(), 0u);
    list.Get(0) = 7;
    EXPECT_EQ(list.Count(), 1u);
    list.Add(8);
    // With two elements, Get(5) appends four value-initialised ints, at indexes 2 to 5, and leaves
    // the cursor on the last.
    int &fifth = list.Get(5);
    EXPECT_EQ(list.Count(), 6u);
    EXPECT_EQ(fifth, 0);
    EXPECT_EQ(list.CursorIndex, 5u);
    EXPECT_EQ(list.Get(0), 7);
    EXPECT_EQ(list.Get(1), 8);
    for (uint32_t i = 2; i < 6; ++i)
        EXPECT_EQ(list.Get(i), 0);
}

TEST(SGLList, ChainStaysCircularAndAddressesStable)
{
    SGLList<TTreeNodeInfo> list;
    list.Add(TTreeNodeInfo{.ID = 1, .Title = "one"});
    // A single node is linked to itself both ways.
    EXPECT_EQ(list.Head, list.Head->Next);
    EXPECT_EQ(list.Head, list.Head->Prev);
    TTreeNodeInfo *first = &list.Get(0);
    for (int i = 2; i <= 1000; ++i) {
        list.Add(TTreeNodeInfo{.ID = i});
        // Add leaves the cursor on the new element.
        EXPECT_EQ(list.Get(list.CursorIndex).ID, i);
    }
    // After 999 more adds, the first element's address is unchanged: nodes are never moved.
    EXPECT_EQ(first, &list.Get(0));
    EXPECT_EQ(first->Title, "one");
    EXPECT_EQ(list.Tail->Next, list.Head);
    EXPECT_EQ(list.Head->Prev, list.Tail);
}

TEST(SGLList, SequentialAccessMovesTheCursorOneStep)
{
    SGLList<int> list;
    for (int i = 0; i < 10; ++i)
        list.Add(i);
    for (uint32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(list.Get(i), int(i));
        EXPECT_EQ(list.CursorIndex, i);
    }
    for (uint32_t i = 10; i-- > 0;)
        EXPECT_EQ(list.Get(i), int(i));
    list.Get(7);
    // Index 0 is taken from the head, so the cursor jumps there rather than walking back seven
    // steps.
    EXPECT_EQ(list.Get(0), 0);
    EXPECT_EQ(list.Cursor, list.Head);
    // A neighbour is reached from the cursor, not by a walk from the head:
    // with the head moved to the tail, a walk would land one node early.
    list.Get(5);
    TNode<int> *head = list.Head;
    list.Head = list.Tail;
    EXPECT_EQ(list.Get(6), 6);
    EXPECT_EQ(list.Get(5), 5);
    EXPECT_EQ(list.Get(4), 4);
    // Head is restored so the list ends as it was.
    list.Head = head;
}

TEST(SGLList, ClearZeroesEveryFieldAndNegativeIndexThrows)
{
    SGLList<TAlarmInfo> list;
    list.Clear();
    EXPECT_EQ(list.Head, nullptr);
    list.Add(TAlarmInfo{.ID = 1, .Notes = "x"});
    list.Clear();
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.Head, nullptr);
    EXPECT_EQ(list.Tail, nullptr);
    EXPECT_EQ(list.Cursor, nullptr);
    EXPECT_EQ(list.CursorIndex, 0u);
    // An index as large as uint32_t allows throws Exception instead of appending, and the count
    // stays 0.
    EXPECT_THROW(list.Get(static_cast<uint32_t>(-1)), Exception);
    EXPECT_EQ(list.Count(), 0u);

    // A cleared list is as good as new, however many blocks it had.
    for (int i = 0; i < 5000; ++i)
        list.Add(TAlarmInfo{.ID = i, .Notes = QString::number(i)});
    list.Clear();
    TAlarmInfo moved{.ID = 9, .Notes = "kept"};
    // An rvalue element is moved in, and the cleared list takes it as its single, self-linked
    // node.
    list.Add(std::move(moved));
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.Get(0).Notes, "kept");
    EXPECT_EQ(list.Head->Next, list.Head);
}

TEST(SGLList, DeleteUnlinksOneElementAndKeepsTheOthersInPlace)
{
    SGLList<int> list;
    for (int i = 0; i < 5; ++i)
        list.Add(i);
    int *three = &list.Get(3);
    // Checks that Cursor is the node found by walking CursorIndex steps from Head.
    auto cursorAtItsIndex = [&list] {
        TNode<int> *node = list.Head;
        for (uint32_t i = 0; i < list.CursorIndex; ++i)
            node = node->Next;
        return node == list.Cursor;
    };
    list.Delete(0);  // head
    EXPECT_TRUE(cursorAtItsIndex());
    list.Delete(3);  // tail (was 4)
    EXPECT_TRUE(cursorAtItsIndex());
    list.Delete(1);  // middle (was 2)
    EXPECT_TRUE(cursorAtItsIndex());
    ASSERT_EQ(list.Count(), 2u);
    EXPECT_EQ(list.Get(0), 1);
    // After three deletes, the element first at index 3 is now at index 1, at the same address.
    EXPECT_EQ(&list.Get(1), three);
    EXPECT_EQ(list.Head->Prev, list.Tail);
    EXPECT_EQ(list.Tail->Next, list.Head);
    list.Delete(1);
    list.Delete(0);
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.Head, nullptr);
    EXPECT_EQ(list.Cursor, nullptr);
    // Deleting from an empty list throws.
    EXPECT_ANY_THROW(list.Delete(0));
    list.Add(9);  // an emptied list takes new elements as a new one does
    EXPECT_EQ(list.Get(0), 9);
}

// Sorting relinks: every element keeps its address, equal keys keep their
// order, and what lies before the sorted range stays where it was.
TEST(SGLList, StableSortFromRelinksInKeyOrder)
{
    // keys become each element's Flags; first is the index where sorting starts; expected lists
    // the original indexes in their new order.
    struct TCase {
        std::vector<int> keys;
        uint32_t first;
        std::vector<int> expected;  // indexes of the original elements
    };
    // For example, with keys 9 8 3 1 2 sorted from 2, the tail keys 3 1 2 become 1 2 3, giving
    // original indexes 3, 4 and 2 after the untouched 0 and 1. Starting at the last index or past
    // the end changes nothing, and the INT32 extremes must still sort in order.
    const TCase cases[] = {
        {{}, 0, {}},
        {{5}, 0, {0}},
        {{1, 2, 3}, 0, {0, 1, 2}},
        {{3, 1, 2}, 0, {1, 2, 0}},
        {{2, 1, 2, 1}, 0, {1, 3, 0, 2}},
        {{-1, 7, INT32_MIN, INT32_MAX, 0}, 0, {2, 0, 4, 1, 3}},
        {{9, 8, 3, 1, 2}, 2, {0, 1, 3, 4, 2}},
        {{9, 8, 3, 1, 2}, 4, {0, 1, 2, 3, 4}},
        {{9, 8, 3, 1, 2}, 5, {0, 1, 2, 3, 4}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.keys) + " from " + std::to_string(c.first));
        SGLList<TTreeNodeInfo> list;
        for (size_t i = 0; i < c.keys.size(); ++i)
            list.Add(TTreeNodeInfo{.ID = int32_t(i), .Flags = c.keys[i]});
        std::vector<TTreeNodeInfo *> addresses;
        for (uint32_t i = 0; i < list.Count(); ++i)
            addresses.push_back(&list.Get(i));
        list.StableSortFrom(c.first, [](const TTreeNodeInfo &info) { return info.Flags; });
        ASSERT_EQ(list.Count(), c.expected.size());
        for (uint32_t i = 0; i < list.Count(); ++i) {
            EXPECT_EQ(list.Get(i).ID, c.expected[i]);
            EXPECT_EQ(&list.Get(i), addresses[size_t(c.expected[i])]);
        }
        // Walking backwards checks that the Prev links were relinked along with the Next links.
        for (uint32_t i = list.Count(); i-- > 0;)
            EXPECT_EQ(list.Get(i).ID, c.expected[i]);
        if (list.Count() > 0) {
            EXPECT_EQ(list.Tail->Next, list.Head);
            EXPECT_EQ(list.Head->Prev, list.Tail);
        }
    }
}
