#include "store/TreeOrder.h"

#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <string>

namespace {

// Parents as the table writes them: a row index, or one of these.
constexpr int R = -10;  // the root
constexpr int B = -11;  // the recycle bin
constexpr int X = -12;  // detached

struct TTreeOrderCase {
    std::string Name;
    std::vector<TTreeRowLink> Rows;
    std::vector<int> Keys;  // sort key per row; none keeps the attach order
    std::vector<int> Parents;
    std::map<int, std::vector<int>> Groups;  // every group not listed is empty
};

// A failing case names itself rather than its bytes.
void PrintTo(const TTreeOrderCase &c, std::ostream *out)
{
    *out << c.Name;
}

class TreeOrderTest : public ::testing::TestWithParam<TTreeOrderCase> {};

TEST_P(TreeOrderTest, HangsEveryRowUnderItsParentInShownOrder)
{
    const TTreeOrderCase &c = GetParam();
    const auto shownBefore = [&c](int a, int b) { return !c.Keys.empty() && c.Keys[size_t(a)] < c.Keys[size_t(b)]; };
    const TTreeOrder tree = OrderTreeRows(c.Rows, shownBefore);
    const int count = int(c.Rows.size());
    const auto group = [&](int symbol) { return symbol == R ? tree.Root : symbol == B ? tree.RecycleBin : symbol; };

    std::vector<int> parents;
    for (int parent : tree.Parent)
        parents.push_back(parent == tree.Root              ? R
                          : parent == tree.RecycleBin      ? B
                          : parent == TTreeOrder::Detached ? X
                                                           : parent);
    EXPECT_EQ(parents, c.Parents);
    for (int parent = 0; parent < count + 2; ++parent) {
        std::vector<int> expected;
        for (const auto &[symbol, children] : c.Groups)
            if (group(symbol) == parent)
                expected = children;
        const std::span<const int> children = tree.ChildrenOf(parent);
        EXPECT_EQ(std::vector<int>(children.begin(), children.end()), expected) << "group " << parent;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TreeOrderTest,
    ::testing::Values(
        TTreeOrderCase{"NoRows", {}, {}, {}, {}},
        TTreeOrderCase{"RootAndRecycleBin", {{1, 0}, {2, -1}, {3, 0}}, {}, {R, B, R}, {{R, {0, 2}}, {B, {1}}}},
        TTreeOrderCase{"ParentListedFirst", {{1, 0}, {2, 1}, {3, 1}}, {}, {R, 0, 0}, {{R, {0}}, {0, {1, 2}}}},
        // A row whose parent comes later joins one pass after it: its
        // sibling listed behind it but hung in the earlier pass goes first.
        TTreeOrderCase{"ParentListedLaterJoinsAPassLater",
                       {{1, 0}, {3, 2}, {2, 0}, {4, 2}},
                       {},
                       {R, 2, R, 2},
                       {{R, {0, 2}}, {2, {3, 1}}}},
        TTreeOrderCase{"ChainListedBackwards", {{3, 2}, {2, 1}, {1, 0}}, {}, {1, 2, R}, {{R, {2}}, {2, {1}}, {1, {0}}}},
        TTreeOrderCase{
            "MissingParentDetachesTheRowAndItsChildren", {{1, 0}, {2, 99}, {3, 2}}, {}, {R, X, X}, {{R, {0}}}},
        TTreeOrderCase{"LoopAndWhatHangsBelowItNeverAttach",
                       {{1, 2}, {2, 1}, {3, 0}, {4, 1}, {5, 5}},
                       {},
                       {X, X, R, X, X},
                       {{R, {2}}}},
        TTreeOrderCase{
            "FirstRowOfAnIdIsTheParent", {{1, 0}, {1, -1}, {2, 1}}, {}, {R, B, 0}, {{R, {0}}, {B, {1}}, {0, {2}}}},
        // The sort is stable: equal keys keep the attach order.
        TTreeOrderCase{"SiblingsSortedStablyByShownOrder",
                       {{1, 0}, {2, 0}, {3, 0}, {4, 1}, {5, 1}, {6, -1}, {7, -1}},
                       {3, 1, 1, 2, 1, 9, 8},
                       {R, R, R, 0, 0, B, B},
                       {{R, {1, 2, 0}}, {0, {4, 3}}, {B, {6, 5}}}}),
    [](const ::testing::TestParamInfo<TTreeOrderCase> &info) { return info.param.Name; });

// Many IDs far apart and in no order still find their parents.
TEST(TreeOrder, IdsSpreadWideFindTheirParents)
{
    std::vector<TTreeRowLink> rows;
    for (int i = 0; i < 1000; ++i)
        rows.push_back({int32_t(1000003 * (1000 - i)), i == 0 ? 0 : int32_t(1000003 * (1000 - i + 1))});
    const TTreeOrder tree = OrderTreeRows(rows, [](int, int) { return false; });
    for (int i = 1; i < 1000; ++i)
        ASSERT_EQ(tree.Parent[size_t(i)], i - 1) << i;
    EXPECT_EQ(tree.Parent[0], tree.Root);
}

// A folder of many rows with few distinct keys: the sort keeps rows of one
// key in the order they attach, however the work is split.
TEST(TreeOrder, ALargeFolderIsSortedStably)
{
    for (const int count : {19999, 20000, 50001}) {
        SCOPED_TRACE(count);
        std::vector<TTreeRowLink> rows;
        std::vector<int> keys;
        for (int i = 0; i < count; ++i) {
            rows.push_back({i + 1, 0});
            keys.push_back(int((uint32_t(i) * 2654435761u) >> 25));  // 128 keys, scattered
        }
        const TTreeOrder tree =
            OrderTreeRows(rows, [&keys](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
        const std::span<const int> shown = tree.ChildrenOf(tree.Root);
        ASSERT_EQ(int(shown.size()), count);
        for (size_t i = 1; i < shown.size(); ++i) {
            const int before = shown[i - 1], after = shown[i];
            ASSERT_TRUE(keys[size_t(before)] < keys[size_t(after)] ||
                        (keys[size_t(before)] == keys[size_t(after)] && before < after))
                << "rows " << before << " and " << after << " at " << i;
        }
    }
}

}  // namespace
