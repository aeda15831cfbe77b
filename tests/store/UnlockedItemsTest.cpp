/*
 * Tests TUnlockedItems, which holds the passwords given (each as a kind, an item ID and a third
 * value) and answers whether an item is still locked. LockedOnTheWay walks from the item up
 * through its owners, reading each row through a caller-supplied function, and reports a lock when
 * a row with HasPassword has not been unlocked under the matching kind. The parameterised cases
 * all use the one five-item tree from Rows and vary which rows have a password and which passwords
 * are given. Separate tests cover a loop of owners and how Unlocked and Clear behave.
 */
#include "store/UnlockedItems.h"

#include "store/ItemKinds.h"

#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <string>

namespace {

// A folder 1 under the root holds folder 2, which holds contact 3; note 4
// lies under the root and holds note 5 (as imported note trees do). Which of them have a password changes per case.
struct TUnlockCase {
    // Names the generated test and is printed for a failing case.
    std::string Name;
    // IDs from the fixed tree whose rows get HasPassword.
    std::vector<int32_t> WithPassword;
    std::vector<TActivePassword> Given;
    // The item whose path is walked.
    int32_t ItemID = 0;
    bool Locked = false;
};

// Builds the fixed tree with no password anywhere, then sets HasPassword on the listed IDs.
std::map<int32_t, TUnlockedItems::TRow> Rows(const std::vector<int32_t> &withPassword)
{
    std::map<int32_t, TUnlockedItems::TRow> rows{
        {1, {true, RootItemID, FolderMode(ikContact), false}},
        {2, {true, 1, FolderMode(ikContact), false}},
        {3, {true, 2, ikContact, false}},
        {4, {true, RootItemID, ikNote, false}},
        {5, {true, 4, ikNote, false}},
    };
    for (int32_t id : withPassword)
        rows[id].HasPassword = true;
    return rows;
}

// A failing case names itself rather than its bytes.
void PrintTo(const TUnlockCase &c, std::ostream *out)
{
    *out << c.Name;
}

class UnlockedItemsTest : public ::testing::TestWithParam<TUnlockCase> {};

TEST_P(UnlockedItemsTest, AnItemIsLockedByAnyPasswordNotGivenOnTheWayUp)
{
    const TUnlockCase &c = GetParam();
    const std::map<int32_t, TUnlockedItems::TRow> rows = Rows(c.WithPassword);
    TUnlockedItems unlocked;
    for (const TActivePassword &given : c.Given)
        unlocked.Add(given);
    // IDs outside the tree read as a default TRow, which ends the walk, as the missing-row and
    // root cases expect.
    const auto rowOf = [&rows](int32_t id) {
        const auto found = rows.find(id);
        return found == rows.end() ? TUnlockedItems::TRow{} : found->second;
    };
    EXPECT_EQ(unlocked.LockedOnTheWay(c.ItemID, rowOf), c.Locked);
}

// A folder's password counts when given under ikFolder. A password on one folder of the path does
// not lift another's, and a locked branch leaves its sibling branch open.
INSTANTIATE_TEST_SUITE_P(Cases, UnlockedItemsTest,
                         ::testing::Values(TUnlockCase{"NoPasswordAnywhere", {}, {}, 3, false},
                                           TUnlockCase{"ItsOwnPassword", {3}, {}, 3, true},
                                           TUnlockCase{"ItsOwnPasswordGiven", {3}, {{ikContact, 3, 30}}, 3, false},
                                           // Kept under the kind of pane the item shows in: a
                                           // contact given as a note stays locked.
                                           TUnlockCase{"GivenUnderAnotherKind", {3}, {{ikNote, 3, 30}}, 3, true},
                                           TUnlockCase{"AFolderTwoUp", {1}, {}, 3, true},
                                           TUnlockCase{"AFolderGivenAsAFolder", {1}, {{ikFolder, 1, 0}}, 3, false},
                                           TUnlockCase{
                                               "OneFolderGivenTheOtherNot", {1, 2}, {{ikFolder, 2, 0}}, 3, true},
                                           TUnlockCase{"AnotherItemsPasswordGiven", {3}, {{ikContact, 4, 40}}, 3, true},
                                           TUnlockCase{"ASiblingBranchLocked", {1}, {}, 4, false},
                                           TUnlockCase{"ANoteHoldingNotesGuardsThem", {4}, {}, 5, true},
                                           TUnlockCase{"AMissingRowEndsTheWalk", {}, {}, 99, false},
                                           TUnlockCase{"TheRootHasNoRow", {}, {}, RootItemID, false}),
                         [](const ::testing::TestParamInfo<TUnlockCase> &info) { return info.param.Name; });

TEST(UnlockedItems, ALoopOfOwnersEndsTheWalk)
{
    // Items 5 and 6 own each other and neither has a password.
    const std::map<int32_t, TUnlockedItems::TRow> rows{{5, {true, 6, FolderMode(ikContact), false}},
                                                       {6, {true, 5, FolderMode(ikContact), false}}};
    int reads = 0;
    const TUnlockedItems unlocked;
    EXPECT_FALSE(unlocked.LockedOnTheWay(5, [&](int32_t id) {
        ++reads;
        // Past ten reads the reader ends the walk anyway, so a walk that failed to notice the loop
        // still finishes and shows up in the read count.
        return reads > 10 ? TUnlockedItems::TRow{} : rows.at(id);
    }));
    // Two reads: each row of the loop is read once before the walk stops.
    EXPECT_EQ(reads, 2);
}

TEST(UnlockedItems, AnUnlockAnswersForItsKindAndItemOnlyUntilCleared)
{
    TUnlockedItems unlocked;
    unlocked.Add({ikContact, 3, 30});
    EXPECT_TRUE(unlocked.Unlocked(ikContact, 3));
    EXPECT_FALSE(unlocked.Unlocked(ikNote, 3));
    // The match is on kind and item ID; the third value (30) does not unlock anything.
    EXPECT_FALSE(unlocked.Unlocked(ikContact, 30));
    unlocked.Clear();
    EXPECT_FALSE(unlocked.Unlocked(ikContact, 3));
}

}  // namespace
