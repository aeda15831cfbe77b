#include "store/UnlockedItems.h"

#include "store/ItemKinds.h"

#include <algorithm>
#include <unordered_set>

bool TUnlockedItems::Unlocked(int32_t kind, int32_t itemId) const
{
    return std::any_of(Entries.begin(), Entries.end(),
                       [&](const TActivePassword &entry) { return entry.Kind == kind && entry.ItemID == itemId; });
}

bool TUnlockedItems::LockedOnTheWay(int32_t itemId, const std::function<TRow(int32_t)> &rowOf) const
{
    std::unordered_set<int32_t> seen;
    while (itemId > 0 && seen.insert(itemId).second) {
        const TRow row = rowOf(itemId);
        if (!row.Found)
            return false;
        if (row.HasPassword && !Unlocked(PaneKindOfMode(row.Mode), itemId))
            return true;
        itemId = row.OwnerID;
    }
    return false;
}
