// The statements on the Items table: the rows the tree shows and the state
// it keeps.
#include "store/Items.h"

#include "platform/db/Statement.h"
#include "store/Datamodule.h"
#include "store/ItemKinds.h"

#include <algorithm>
#include <numeric>

namespace {
// Contacts and every folder row, so that a folder made while a card was
// shown (Mode 0x8002) stays visible with what is filed in it.
QString treeQuery()
{
    return QStringLiteral("SELECT ID, OwnerID, LinkID, State, Flags, Mode, Title, FileName, Password FROM Items "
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
    std::vector<TTreeNodeInfo> rows;
    rows.reserve(dm.ItemsTable.Active() ? dm.ItemsTable.RecordCount() : 0);
    db::Statement query(dm.Connection.Handle(), treeQuery());
    while (query.Step()) {
        TTreeNodeInfo &info = rows.emplace_back();
        info.ID = int32_t(query.ColumnInt64(0));
        info.OwnerID = int32_t(query.ColumnInt64(1));
        info.LinkID = int32_t(query.ColumnInt64(2));
        info.State = info.SavedState = int32_t(query.ColumnInt64(3));
        info.Flags = int32_t(query.ColumnInt64(4));
        info.Mode = int32_t(query.ColumnInt64(5));
        info.Title = query.ColumnText(6);
        info.FileName = query.ColumnText(7);
        info.HasPassword = !query.ColumnText(8).isEmpty();
    }
    std::vector<int> byFlags(rows.size());
    std::iota(byFlags.begin(), byFlags.end(), 0);
    std::stable_sort(byFlags.begin(), byFlags.end(), [&rows](int a, int b) { return rows[a].Flags < rows[b].Flags; });
    for (int row : byFlags)
        entries.Add(rows[row]);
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
