/*
 * Finds the passwords that guard items. LocksOnPath walks up OwnerID with one prepared statement,
 * rebinding it for each step. ShutItems first collects the locked folders that the callback does
 * not accept. It then scans Items once to map each owner to its children and spreads the shut set
 * down to every descendant.
 */
#include "store/ItemLocks.h"

#include "platform/db/Connection.h"
#include "platform/db/Statement.h"
#include "store/ItemKinds.h"

#include <QHash>
#include <algorithm>

std::vector<TItemLock> LocksOnPath(db::Connection &connection, int32_t itemId)
{
    db::Statement item(connection.Handle(),
                       QStringLiteral("SELECT OwnerID, Mode, LinkID, Password FROM Items WHERE ID = ?"));
    std::vector<TItemLock> locks;
    QSet<int32_t> seen;
    // IDs 0 and -1, the root and the recycle bin, have no row and end the walk. The seen set stops
    // an OwnerID loop.
    while (itemId > 0 && !seen.contains(itemId)) {
        seen.insert(itemId);
        item.Bind(1, itemId);
        if (!item.Step())
            break;
        const int32_t ownerId = int32_t(item.ColumnInt64(0));
        const int32_t mode = int32_t(item.ColumnInt64(1));
        const QString password = item.ColumnText(3);
        // Above the item itself only folders hold others.
        const bool self = seen.size() == 1;
        if (!password.isEmpty() && (self || IsFolderMode(mode)))
            locks.push_back({itemId, mode, int32_t(item.ColumnInt64(2)), password});
        item.Reset();
        itemId = ownerId;
    }
    // Locks are gathered bottom-up. For item 7 in folder 5 in folder 2, all locked, the order
    // 7,5,2 becomes 2,5,7.
    std::reverse(locks.begin(), locks.end());
    return locks;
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
            // With no callback, every locked folder counts as shut. Locked non-folder items are
            // not roots here.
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
    while (!pending.empty()) {
        const int32_t id = pending.back();
        pending.pop_back();
        // An ID already shut is skipped, so a loop in OwnerID cannot make this run for ever.
        if (shut.contains(id))
            continue;
        shut.insert(id);
        if (const auto found = children.constFind(id); found != children.cend())
            pending.insert(pending.end(), found->begin(), found->end());
    }
    return shut;
}
