#pragma once

#include "store/ItemKinds.h"
#include "store/ListRecords.h"
#include "store/SGLList.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class TDM;
namespace db {
class Table;
}

// Items.State: the bits a node's look is kept in between sessions.
constexpr int32_t ItemStateExpanded = 1;
constexpr int32_t ItemStateSelected = 2;

// The Items rows the tree shows (contacts and every folder), appended to
// entries in Flags order; rows of equal Flags keep the order they are stored
// in. Node is left null and FileName empty: nothing in the tree reads it.
void ReadTreeRows(TDM &dm, SGLList<TTreeNodeInfo> &entries);

// The state and place among its siblings of one item, as the tree shows them.
struct TItemTreeState {
    int32_t ID = 0;
    int32_t State = 0;
    int32_t Flags = 0;
};

// Writes each item's State and Flags to its Items row, in one transaction;
// IDs without a row are passed over.
void WriteTreeState(TDM &dm, const std::vector<TItemTreeState> &states);

// The title every new item starts with.
extern const QString NewItemTitle;

// The table that holds the rows of items of a kind; null for kinds without
// one (folders, calendar items).
db::Table *TableOfKind(TDM &dm, int32_t kind);

// The rows a window shows: an item's Items row and its row in its kind's table
// (none for folders and for the entries without a row).
struct TShownRows {
    int32_t ItemID = RecycleBinItemID;
    db::Table *KindTable = nullptr;
    int32_t LinkID = 0;
};

// Runs work in one transaction, once the open tables' pending edits are
// posted outside it (a failed post throws before work starts). When it fails, the rollback has taken back
// rows the open tables may still hold: their pending edits are cancelled, they
// are read again and put back on the shown rows by ID, and the error goes on.
// Returns normally only when work succeeded; shownLost is called before the
// error goes on when the shown rows cannot be found again.
void WriteInTransaction(TDM &dm, const TShownRows &shown, const std::function<void()> &work,
                        const std::function<void()> &shownLost);

// A new item row titled NewItemTitle under ownerId at place flags. An item of
// a kind with a table of its own first gets its row there, linked both ways.
struct TNewItem {
    int32_t ID = 0;
    int32_t LinkID = 0;
};
TNewItem InsertItem(TDM &dm, int32_t mode, int32_t ownerId, int32_t flags);

// Sets the Title of the item's row; false when the item has no row. A title
// that cannot be stored leaves the row as it was and raises.
bool RenameItem(TDM &dm, int32_t id, const QString &title);

// Files the item under ownerId.
void MoveItemRow(TDM &dm, int32_t id, int32_t ownerId);

// One Items row as the delete needs it.
struct TItemRef {
    int32_t ID = 0;
    int32_t LinkID = 0;
    int32_t Mode = 0;
};

// The rows below ownerId at any depth, with ownerId's own row when
// includeOwner; found through the database, so rows the tree does not show
// (notes, bookmarks, unloaded folders) are found too.
std::vector<TItemRef> ItemsBelow(TDM &dm, int32_t ownerId, bool includeOwner);

// Deletes the Items rows and the rows of their kinds' tables they link to.
void DeleteItemRows(TDM &dm, const std::vector<TItemRef> &rows);

// Deletes the item and every item below it. Raises WorkStopped between rows
// once a stop is asked for (StopRequest): run it in one transaction.
void DeleteItemWithDescendants(TDM &dm, int32_t id);

// Deletes every item below ownerId, keeping ownerId's own row; stops as
// DeleteItemWithDescendants does.
void DeleteDescendants(TDM &dm, int32_t ownerId);
