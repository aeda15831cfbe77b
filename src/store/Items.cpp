// The statements on the Items table: the rows the tree shows and the state
// it keeps.
#include "store/Items.h"

#include "platform/core/StopRequest.h"
#include "platform/db/Statement.h"
#include "store/Datamodule.h"
#include "store/ItemKinds.h"

#include <algorithm>
#include <cstdint>

namespace {
// Contacts and every folder row, so that a folder made while a card was
// shown (Mode 0x8002) stays visible with what is filed in it.
QString treeQuery()
{
    // Only what the tree uses: the password only as whether there is one.
    return QStringLiteral("SELECT ID, OwnerID, LinkID, State, Flags, Mode, Title, length(Password) > 0 FROM Items "
                          "WHERE Mode=%1 OR (Mode & %2)=%3")
        .arg(ikContact)
        .arg(ItemClassMask)
        .arg(ItemFolderFlag);
}
}  // namespace

// The tree query, read straight from its statement: the one place where
// 100,000 rows pass at once, so no row goes through a data set. Ordered by
// Flags here rather than by the engine, which is much slower at this size;
// rows of equal Flags keep the order they are stored in.
void ReadTreeRows(TDM &dm, SGLList<TTreeNodeInfo> &entries)
{
    dm.ItemsQuery.Close();
    const uint32_t first = entries.Count();
    db::Statement query(dm.Connection.Handle(), treeQuery());
    // Each row goes straight into the list; its order is put right after,
    // by relinking, so 100,000 rows are never held or moved twice.
    while (query.Step()) {
        TTreeNodeInfo info;
        info.ID = int32_t(query.ColumnInt64(0));
        info.OwnerID = int32_t(query.ColumnInt64(1));
        info.LinkID = int32_t(query.ColumnInt64(2));
        info.State = info.SavedState = int32_t(query.ColumnInt64(3));
        info.Flags = int32_t(query.ColumnInt64(4));
        info.Mode = int32_t(query.ColumnInt64(5));
        info.Title = query.ColumnText(6);
        info.HasPassword = query.ColumnInt64(7) != 0;
        entries.Add(std::move(info));
    }
    entries.StableSortFrom(first, [](const TTreeNodeInfo &info) { return info.Flags; });
}

void WriteTreeState(TDM &dm, const std::vector<TItemTreeState> &states)
{
    db::Table &items = dm.ItemsTable;
    db::Transaction transaction(dm.Connection);
    for (const TItemTreeState &state : states) {
        if (!items.Locate(QStringLiteral("ID"), state.ID))
            continue;
        items.Edit();
        items.FieldByName(QStringLiteral("State"))->SetAsInteger(state.State);
        items.FieldByName(QStringLiteral("Flags"))->SetAsInteger(state.Flags);
        items.Post();
    }
    transaction.Commit();
}

const QString NewItemTitle = QStringLiteral("New");

db::Table *TableOfKind(TDM &dm, int32_t kind)
{
    switch (kind) {
    case ikNote:
        return &dm.NotesTable;
    case ikContact:
        return &dm.ContactsTable;
    case ikLink:
        return &dm.LinksTable;
    default:
        return nullptr;
    }
}

namespace {
// Reading a table again leaves it on its first row: back to the shown one.
bool putBack(TDM &dm, const TShownRows &shown)
{
    bool found = true;
    if (shown.ItemID != RootItemID && shown.ItemID != RecycleBinItemID)
        found = dm.ItemsTable.Locate(QStringLiteral("ID"), shown.ItemID);
    if (shown.KindTable && shown.KindTable->Active())
        found = shown.KindTable->Locate(QStringLiteral("ID"), shown.LinkID) && found;
    return found;
}
}  // namespace

void WriteInTransaction(TDM &dm, const TShownRows &shown, const std::function<void()> &work,
                        const std::function<void()> &shownLost)
{
    // What was typed is stored first, on its own: the work's failure rolls
    // back the work alone and never takes the user's typing with it.
    for (db::Table *table : {&dm.ItemsTable, &dm.NotesTable, &dm.ContactsTable, &dm.LinksTable})
        if (table->Active())
            table->PostPendingEdit();
    try {
        db::Transaction transaction(dm.Connection);
        work();
        transaction.Commit();
    } catch (...) {
        bool found = false;
        try {
            for (db::Table *table : {&dm.ItemsTable, &dm.NotesTable, &dm.ContactsTable, &dm.LinksTable})
                if (table->Active()) {
                    table->Cancel();
                    table->Requery();
                }
            found = putBack(dm, shown);
        } catch (...) {
            // The first error is the one to report.
        }
        if (!found && shownLost)
            shownLost();
        throw;
    }
}

namespace {
int32_t insertItemRow(TDM &dm, int32_t mode, int32_t linkId, int32_t ownerId, int32_t flags)
{
    db::Table &items = dm.ItemsTable;
    items.Insert();
    items.FieldByName(QStringLiteral("Mode"))->SetAsInteger(mode);
    items.FieldByName(QStringLiteral("Title"))->SetAsString(NewItemTitle);
    items.FieldByName(QStringLiteral("LinkID"))->SetAsInteger(linkId);
    items.FieldByName(QStringLiteral("OwnerID"))->SetAsInteger(ownerId);
    items.FieldByName(QStringLiteral("Flags"))->SetAsInteger(flags);
    items.Post();
    return items.FieldByName(QStringLiteral("ID"))->AsInteger();
}
}  // namespace

// The kind's row first, then the Items row, then each points at the other.
TNewItem InsertItem(TDM &dm, int32_t mode, int32_t ownerId, int32_t flags)
{
    db::Table *table = IsFolderMode(mode) ? nullptr : TableOfKind(dm, KindOfMode(mode));
    if (!table)
        return TNewItem{insertItemRow(dm, mode, 0, ownerId, flags), 0};
    table->Insert();
    table->FieldByName(QStringLiteral("OwnerID"))->SetAsInteger(0);
    table->Post();
    TNewItem item;
    item.LinkID = table->FieldByName(QStringLiteral("ID"))->AsInteger();
    item.ID = insertItemRow(dm, mode, item.LinkID, ownerId, flags);
    table->Locate(QStringLiteral("ID"), item.LinkID);
    table->Edit();
    table->FieldByName(QStringLiteral("OwnerID"))->SetAsInteger(item.ID);
    table->Post();
    return item;
}

bool RenameItem(TDM &dm, int32_t id, const QString &title)
{
    db::Table &items = dm.ItemsTable;
    if (!items.Locate(QStringLiteral("ID"), id))
        return false;
    items.Edit();
    try {
        items.FieldByName(QStringLiteral("Title"))->SetAsString(title);
        items.Post();
    } catch (...) {
        items.Cancel();
        throw;
    }
    return true;
}

void MoveItemRow(TDM &dm, int32_t id, int32_t ownerId)
{
    db::Table &items = dm.ItemsTable;
    if (!items.Locate(QStringLiteral("ID"), id))
        return;
    items.Edit();
    items.FieldByName(QStringLiteral("OwnerID"))->SetAsInteger(ownerId);
    items.Post();
}

std::vector<TItemRef> ItemsBelow(TDM &dm, int32_t ownerId, bool includeOwner)
{
    db::Query &query = dm.ItemsQuery;
    query.Close();
    query.SetSQL(
        QStringLiteral("WITH RECURSIVE Below(ID) AS (SELECT ID FROM Items WHERE %1 "
                       "UNION SELECT Items.ID FROM Items JOIN Below ON Items.OwnerID = Below.ID) "
                       "SELECT Items.ID, Items.LinkID, Items.Mode FROM Items JOIN Below ON Items.ID = Below.ID")
            .arg(includeOwner ? QStringLiteral("ID = :owner") : QStringLiteral("OwnerID = :owner")));
    query.SetParameter(QStringLiteral("owner"), ownerId);
    query.Open();
    std::vector<TItemRef> rows;
    for (query.First(); !query.Eof(); query.Next())
        rows.push_back(
            TItemRef{query.Fields(0)->AsInteger(), query.Fields(1)->AsInteger(), query.Fields(2)->AsInteger()});
    query.Close();
    return rows;
}

void DeleteItemRows(TDM &dm, const std::vector<TItemRef> &rows)
{
    for (const TItemRef &row : rows) {
        // A folder of thousands takes a while: a stop asked for meanwhile
        // raises, and the caller's transaction takes back what was deleted.
        StopRequest::ThrowIfRequested();
        if (dm.ItemsTable.Locate(QStringLiteral("ID"), row.ID))
            dm.ItemsTable.Delete();
        db::Table *kindTable = TableOfKind(dm, KindOfMode(row.Mode));
        if (row.LinkID != 0 && kindTable && kindTable->Locate(QStringLiteral("ID"), row.LinkID))
            kindTable->Delete();
    }
}

void DeleteItemWithDescendants(TDM &dm, int32_t id)
{
    DeleteItemRows(dm, ItemsBelow(dm, id, true));
}

void DeleteDescendants(TDM &dm, int32_t ownerId)
{
    DeleteItemRows(dm, ItemsBelow(dm, ownerId, false));
}
