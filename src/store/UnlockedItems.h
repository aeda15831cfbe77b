#pragma once

// The items whose password was given in this session, and the rule of what
// a password guards: an item's own password guards it and everything under
// it, wherever the item is reached from. Each given
// password is kept under the kind of pane its item shows in, so that the
// tree, the search and the birthday window never ask again for what another
// of them unlocked.
#include "store/ListRecords.h"

#include <QSet>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace db {
class Connection;
}

// One item on the way up that has a password.
struct TItemLock {
    int32_t ID = 0;
    int32_t Mode = 0;
    int32_t LinkID = 0;
    QString Password;  // as stored
};

class TUnlockedItems {
public:
    void Add(const TActivePassword &entry) { Entries.push_back(entry); }
    void Clear() { Entries.clear(); }
    uint32_t Count() const { return uint32_t(Entries.size()); }
    const TActivePassword &Get(uint32_t i) const { return Entries.at(i); }

    // Whether the item's password was given under that kind of pane.
    bool Unlocked(int32_t kind, int32_t itemId) const;
    // The same for an Items row's ID and Mode.
    bool UnlockedItem(int32_t itemId, int32_t mode) const;

    // One Items row as the walk up the folders reads it.
    struct TRow {
        bool Found = false;
        int32_t OwnerID = 0;
        int32_t Mode = 0;
        bool HasPassword = false;
        int32_t LinkID = 0;
        QString Password;
    };
    using TRowReader = std::function<TRow(int32_t)>;

    // The item itself and every item above it whose password was not given
    // yet, the top-most first. Walks up by OwnerID through rowOf; a missing
    // row or a loop ends the walk.
    std::vector<TItemLock> LocksNotGiven(int32_t itemId, const TRowReader &rowOf) const;
    std::vector<TItemLock> LocksNotGiven(db::Connection &connection, int32_t itemId) const;

    // Whether the item, or one above it, has a password not given yet.
    bool LockedOnTheWay(int32_t itemId, const TRowReader &rowOf) const;
    bool LockedOnTheWay(db::Connection &connection, int32_t itemId) const;

    // The items a folder's password not given yet keeps shut.
    QSet<int32_t> ShutItems(db::Connection &connection) const;

private:
    std::vector<TActivePassword> Entries;
};

// Every lock on the item's way up, given or not, the top-most first.
std::vector<TItemLock> LocksOnPath(db::Connection &connection, int32_t itemId);

// The items a folder's password keeps shut: every folder with a password
// that unlocked(ID, Mode) does not accept, and everything below it.
QSet<int32_t> ShutItems(db::Connection &connection, const std::function<bool(int32_t id, int32_t mode)> &unlocked);
