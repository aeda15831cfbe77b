#pragma once

// The passwords that guard an item: its own and those of the folders above
// it. A folder's password covers everything under it, wherever the item is
// reached from.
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

// The item itself and every folder above it that has a password, the
// top-most first. Walks up by OwnerID; a missing row or a loop ends the walk.
std::vector<TItemLock> LocksOnPath(db::Connection &connection, int32_t itemId);

// The items a folder's password keeps shut: every folder with a password
// that unlocked(ID, Mode) does not accept, and everything below it.
QSet<int32_t> ShutItems(db::Connection &connection, const std::function<bool(int32_t id, int32_t mode)> &unlocked);
