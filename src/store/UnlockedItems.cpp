/*
 * Answers which password-guarded items still need a password in this session. Given passwords are
 * kept as entries of kind and item. LocksNotGiven walks from an item up its OwnerID chain through
 * a row reader, either the caller's function or TItemRows with its single prepared statement, and
 * collects the guarded rows not yet unlocked. LockedOnTheWay and LocksOnPath are built on that
 * walk. ShutItems goes the other way: from each locked folder down through a map of owner to
 * children, gathering everything beneath it.
 */
#include "store/UnlockedItems.h"

#include "platform/db/Connection.h"
#include "platform/db/Statement.h"
#include "store/ItemKinds.h"

#include <QHash>
#include <algorithm>
#include <unordered_set>

namespace {

// Reads Items rows for the walk up, with one prepared statement.
class TItemRows {
public:
    explicit TItemRows(db::Connection &connection)
        : Item(connection.Handle(), QStringLiteral("SELECT OwnerID, Mode, LinkID, Password FROM Items WHERE ID = ?"))
    {
    }

    TUnlockedItems::TRow operator()(int32_t itemId)
    {
        // Each call binds, steps, then resets; Reset returns the statement to its start so the
        // next call can bind and step it again. When Found is false the other fields keep their
        // defaults.
        Item.Bind(1, itemId);
        TUnlockedItems::TRow row;
        row.Found = Item.Step();
        if (row.Found) {
            row.OwnerID = int32_t(Item.ColumnInt64(0));
            row.Mode = int32_t(Item.ColumnInt64(1));
            row.LinkID = int32_t(Item.ColumnInt64(2));
            row.Password = Item.ColumnText(3);
            row.HasPassword = !row.Password.isEmpty();
        }
        Item.Reset();
        return row;
    }

private:
    db::Statement Item;
};

}  // namespace

bool TUnlockedItems::Unlocked(int32_t kind, int32_t itemId) const
{
    return std::any_of(Entries.begin(), Entries.end(),
                       [&](const TActivePassword &entry) { return entry.Kind == kind && entry.ItemID == itemId; });
}

bool TUnlockedItems::UnlockedItem(int32_t itemId, int32_t mode) const
{
    return Unlocked(PaneKindOfMode(mode), itemId);
}

std::vector<TItemLock> TUnlockedItems::LocksNotGiven(int32_t itemId, const TRowReader &rowOf) const
{
    std::vector<TItemLock> locks;
    std::unordered_set<int32_t> seen;
    // The walk stops at an ID of 0 or below (the root or the recycle bin), at an ID already seen
    // (a loop of owners), or at a missing row. For example, 9 owned by 5, which is owned by 0,
    // both guarded and neither given: locks are collected as 9, 5 and reversed to 5, 9.
    while (itemId > 0 && seen.insert(itemId).second) {
        const TRow row = rowOf(itemId);
        if (!row.Found)
            break;
        // A note that holds notes guards them as a folder does.
        if (row.HasPassword && !UnlockedItem(itemId, row.Mode))
            locks.push_back({itemId, row.Mode, row.LinkID, row.Password});
        itemId = row.OwnerID;
    }
    std::reverse(locks.begin(), locks.end());
    return locks;
}

std::vector<TItemLock> TUnlockedItems::LocksNotGiven(db::Connection &connection, int32_t itemId) const
{
    TItemRows rows(connection);
    return LocksNotGiven(itemId, [&rows](int32_t id) { return rows(id); });
}

bool TUnlockedItems::LockedOnTheWay(int32_t itemId, const TRowReader &rowOf) const
{
    return !LocksNotGiven(itemId, rowOf).empty();
}

bool TUnlockedItems::LockedOnTheWay(db::Connection &connection, int32_t itemId) const
{
    return !LocksNotGiven(connection, itemId).empty();
}

QSet<int32_t> TUnlockedItems::ShutItems(db::Connection &connection) const
{
    return ::ShutItems(connection, [this](int32_t id, int32_t mode) { return UnlockedItem(id, mode); });
}

std::vector<TItemLock> LocksOnPath(db::Connection &connection, int32_t itemId)
{
    // An empty set of given passwords, so every guarded item on the way counts.
    return TUnlockedItems().LocksNotGiven(connection, itemId);
}

QSet<int32_t> ShutItems(db::Connection &connection, const std::function<bool(int32_t id, int32_t mode)> &unlocked)
{
    QSet<int32_t> shut;
    std::vector<int32_t> pending;
    {
        db::Statement locked(
            connection.Handle(),
            QStringLiteral("SELECT ID, Mode FROM Items WHERE Password IS NOT NULL AND Password <> ''"));
        while (locked.Step()) {
            const int32_t id = int32_t(locked.ColumnInt64(0));
            const int32_t mode = int32_t(locked.ColumnInt64(1));
            // An empty unlocked function counts no folder as unlocked; here only folder modes
            // start a shut subtree.
            if (IsFolderMode(mode) && !(unlocked && unlocked(id, mode)))
                pending.push_back(id);
        }
    }
    if (pending.empty())
        return shut;
    // Everything below them: the children of each item, read once.
    QHash<int32_t, std::vector<int32_t>> children;
    db::Statement all(connection.Handle(), QStringLiteral("SELECT ID, OwnerID FROM Items"));
    while (all.Step())
        children[int32_t(all.ColumnInt64(1))].push_back(int32_t(all.ColumnInt64(0)));
    // Depth-first from each locked folder; the contains check drops items reached twice, so loops
    // of owners end. For example, folder 5 with children 7 and 8, and 9 under 7, gives {5, 7, 8,
    // 9}.
    while (!pending.empty()) {
        const int32_t id = pending.back();
        pending.pop_back();
        if (shut.contains(id))
            continue;
        shut.insert(id);
        if (const auto found = children.constFind(id); found != children.cend())
            pending.insert(pending.end(), found->begin(), found->end());
    }
    return shut;
}
