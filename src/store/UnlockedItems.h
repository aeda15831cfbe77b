#pragma once

// The items whose password was given in this session. Each is kept under
// the kind of pane it shows in, so that the tree, the search and the
// birthday window never ask again for what another of them unlocked.
#include "store/ListRecords.h"

#include <cstdint>
#include <functional>
#include <vector>

class TUnlockedItems {
public:
    void Add(const TActivePassword &entry) { Entries.push_back(entry); }
    void Clear() { Entries.clear(); }
    uint32_t Count() const { return uint32_t(Entries.size()); }
    const TActivePassword &Get(uint32_t i) const { return Entries.at(i); }

    // Whether the item's password was given under that kind of pane.
    bool Unlocked(int32_t kind, int32_t itemId) const;

    // One Items row as the walk up the folders reads it.
    struct TRow {
        bool Found = false;
        int32_t OwnerID = 0;
        int32_t Mode = 0;
        bool HasPassword = false;
    };
    // Whether the item, or a folder above it, has a password not given yet.
    // Walks up by OwnerID through rowOf; a missing row or a loop ends the
    // walk.
    bool LockedOnTheWay(int32_t itemId, const std::function<TRow(int32_t)> &rowOf) const;

private:
    std::vector<TActivePassword> Entries;
};
