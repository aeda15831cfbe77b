// The commands that change the tree: add, rename, delete, empty the recycle
// bin, drag and drop, and move among siblings. Each keeps the Items row, the
// kind's row, the node and its entry in step, and writes in one transaction.
#include "app/Main.h"

#include "app/TreeView.h"
#include "editors/Contacts.h"
#include "store/Datamodule.h"

#include <QTreeWidget>

namespace {
const QString NewTitle = QStringLiteral("New");

}  // namespace

void TMainForm::InTransaction(const std::function<void()> &work)
{
    try {
        db::Transaction transaction(DM->Connection);
        work();
        transaction.Commit();
    } catch (...) {
        // The open tables may hold rows the rollback took back.
        for (db::Table *table : {&DM->ItemsTable, &DM->NotesTable, &DM->ContactsTable, &DM->LinksTable})
            if (table->Active()) {
                table->Cancel();
                table->Requery();
            }
        throw;
    }
}

// Where a new item goes: into the selected folder, or next to the selected item.
std::pair<int32_t, QTreeWidgetItem *> TMainForm::Placement(QTreeWidgetItem *selected) const
{
    const TTreeNodeInfo &info = *TTreeView::Data(selected);
    if (IsFolder(info))
        return {info.ID, selected};
    return {info.OwnerID, selected->parent()};
}

int32_t TMainForm::InsertItemRow(int32_t mode, int32_t linkId, int32_t ownerId, int32_t flags)
{
    db::Table &items = DM->ItemsTable;
    items.Insert();
    items.FieldByName(QStringLiteral("Mode"))->SetAsInteger(mode);
    items.FieldByName(QStringLiteral("Title"))->SetAsString(NewTitle);
    items.FieldByName(QStringLiteral("LinkID"))->SetAsInteger(linkId);
    items.FieldByName(QStringLiteral("OwnerID"))->SetAsInteger(ownerId);
    items.FieldByName(QStringLiteral("Flags"))->SetAsInteger(flags);
    items.Post();
    return items.FieldByName(QStringLiteral("ID"))->AsInteger();
}

TTreeNodeInfo &TMainForm::AppendEntry(QTreeWidgetItem *node, int32_t id, int32_t ownerId, int32_t linkId, int32_t mode)
{
    TTreeNodeInfo entry;
    entry.ID = id;
    entry.OwnerID = ownerId;
    entry.LinkID = linkId;
    entry.Mode = mode;
    entry.Flags = TTreeView::SiblingIndex(node);
    entry.Title = NewTitle;
    entry.Node = node;
    NodeInfos.Add(entry);
    TTreeNodeInfo &added = NodeInfos.Get(NodeInfos.CursorIndex);
    TTreeView::SetData(node, &added);
    return added;
}

// The kind's row first, then the Items row, then each points at the other.
QTreeWidgetItem *TMainForm::AddKindItem(int32_t kind, db::Table &table, bool expandParent)
{
    QTreeWidgetItem *selected = TreeView->Selected();
    QTreeWidgetItem *node = nullptr;
    InTransaction([&] {
        table.Insert();
        table.FieldByName(QStringLiteral("OwnerID"))->SetAsInteger(0);
        table.Post();
        const int32_t link = table.FieldByName(QStringLiteral("ID"))->AsInteger();
        const auto [ownerId, parent] = Placement(selected);
        node = TreeView->AddChild(parent, NewTitle);
        try {
            if (expandParent)
                parent->setExpanded(true);
            const int32_t id = InsertItemRow(kind, link, ownerId, TTreeView::SiblingIndex(node));
            table.Locate(QStringLiteral("ID"), link, LocateOptions);
            table.Edit();
            table.FieldByName(QStringLiteral("OwnerID"))->SetAsInteger(id);
            table.Post();
            AppendEntry(node, id, ownerId, link, kind);
        } catch (...) {
            delete node;
            throw;
        }
    });
    return node;
}

void TMainForm::AddItem(int32_t kind)
{
    if (!TreeView->Selected())
        return;
    CurrentTable = TableOfKind(kind);
    QTreeWidgetItem *node = AddKindItem(kind, *CurrentTable, true);
    TTreeView::SetImageIndex(node, KindImages[kind]);
    TTreeView::SetSelectedIndex(node, KindImages[kind]);
    TreeView->Select(node);
    TreeView->StartEdit(node);
}

void TMainForm::TakeInsertKey(TAction *command)
{
    for (TAction *action : {AddFolderAction, AddNoteAction, AddContactAction, AddBookmarkAction})
        action->setShortcut(QKeySequence());
    command->setShortcut(QKeySequence(Qt::Key_Insert));
}

void TMainForm::AddNoteActionExecute(QObject *)
{
    TakeInsertKey(AddNoteAction);
    AddItem(ikNote);
}

void TMainForm::AddContactActionExecute(QObject *)
{
    TakeInsertKey(AddContactAction);
    AddItem(ikContact);
}

void TMainForm::AddBookmarkActionExecute(QObject *)
{
    TakeInsertKey(AddBookmarkAction);
    AddItem(ikLink);
}

void TMainForm::AddActionExecute(QObject *)
{
    if (!CurrentTable || !TreeView->Selected())
        return;
    QTreeWidgetItem *node = AddKindItem(PaneKind, *CurrentTable, false);
    TTreeView::SetImageIndex(node, 132);
    TTreeView::SetSelectedIndex(node, 132);
    TreeViewChange(this, node);
    TreeView->StartEdit(node);
}

void TMainForm::AddGlobalActionExecute(QObject *sender)
{
    AddActionExecute(sender);
}

void TMainForm::AddFolderActionExecute(QObject *)
{
    QTreeWidgetItem *selected = TreeView->Selected();
    if (!selected)
        return;
    const int32_t mode = FolderMode(PaneKind);
    QTreeWidgetItem *node = nullptr;
    InTransaction([&] {
        const auto [ownerId, parent] = Placement(selected);
        node = TreeView->AddChild(parent, NewTitle);
        try {
            const int32_t id = InsertItemRow(mode, 0, ownerId, TTreeView::SiblingIndex(node));
            AppendEntry(node, id, ownerId, 0, mode);
        } catch (...) {
            delete node;
            throw;
        }
    });
    {
        TTreeUpdate quiet(TreeView);  // the pane follows below, once
        TreeView->Select(node);
    }
    TTreeView::SetImageIndex(node, KindImages[5]);
    TTreeView::SetSelectedIndex(node, KindImages[5]);
    TreeViewChange(this, node);
    TreeView->StartEdit(node);
}

// ---- renaming ----

void TMainForm::RenameActionExecute(QObject *)
{
    if (QTreeWidgetItem *node = TreeView->Selected())
        TreeView->StartEdit(node);
}

bool TMainForm::TreeViewEditing(QTreeWidgetItem *node)
{
    DeleteAction->setShortcut(QKeySequence());  // Del edits the caption now
    const TTreeNodeInfo *info = TTreeView::Data(node);
    // The root and the recycle bin have no row a new caption could go to.
    if (!info || IsSpecial(*info))
        return false;
    return !info->HasPassword || IsUnlocked(*info);
}

void TMainForm::TreeViewEdited(QTreeWidgetItem *node, QString &text)
{
    DeleteAction->setShortcut(QKeySequence(Qt::Key_Delete));
    TTreeNodeInfo &info = *TTreeView::Data(node);
    db::Table &items = DM->ItemsTable;
    if (!items.Locate(QStringLiteral("ID"), info.ID, LocateOptions)) {
        text = info.Title;
        return;
    }
    items.Edit();
    try {
        items.FieldByName(QStringLiteral("Title"))->SetAsString(text);
        items.Post();
    } catch (...) {
        items.Cancel();
        text = info.Title;
        throw;
    }
    info.Title = text;
    ShowItemCaption(text);
    if (PaneKind == ikContact && ContactsForm)
        ContactsForm->DisplayAsComboBox->setEditText(text);
}

// ---- deleting ----

// The item and every row below it, found through the database so that rows
// the tree does not show (notes, bookmarks, unloaded folders) go as well.
std::vector<TMainForm::ItemRef> TMainForm::ItemsBelow(int32_t ownerId, bool includeOwner)
{
    db::Query &query = DM->ItemsQuery;
    query.Close();
    query.SetSQL(
        QStringLiteral("WITH RECURSIVE Below(ID) AS (SELECT ID FROM Items WHERE %1 "
                       "UNION SELECT Items.ID FROM Items JOIN Below ON Items.OwnerID = Below.ID) "
                       "SELECT Items.ID, Items.LinkID, Items.Mode FROM Items JOIN Below ON Items.ID = Below.ID")
            .arg(includeOwner ? QStringLiteral("ID = :owner") : QStringLiteral("OwnerID = :owner")));
    query.SetParameter(QStringLiteral("owner"), ownerId);
    query.Open();
    std::vector<ItemRef> rows;
    for (query.First(); !query.Eof(); query.Next())
        rows.push_back(
            ItemRef{query.Fields(0)->AsInteger(), query.Fields(1)->AsInteger(), query.Fields(2)->AsInteger()});
    query.Close();
    return rows;
}

void TMainForm::DeleteRows(const std::vector<ItemRef> &rows)
{
    for (const ItemRef &row : rows) {
        if (DM->ItemsTable.Locate(QStringLiteral("ID"), row.ID, LocateOptions))
            DM->ItemsTable.Delete();
        db::Table *kindTable = TableOfKind(KindOfMode(row.Mode));
        if (row.LinkID != 0 && kindTable && kindTable->Locate(QStringLiteral("ID"), row.LinkID, LocateOptions))
            kindTable->Delete();
    }
}

// Entries keep no pointer to a node that is going away.
void TMainForm::ForgetNodes(QTreeWidgetItem *node)
{
    if (TTreeNodeInfo *info = TTreeView::Data(node))
        info->Node = nullptr;
    for (int i = 0; i < node->childCount(); ++i)
        ForgetNodes(node->child(i));
}

bool TMainForm::InRecycleBin(QTreeWidgetItem *node) const
{
    return node != RecycleBinInfo.Node && TTreeView::HasAsParent(node, RecycleBinInfo.Node);
}

void TMainForm::DeleteActionExecute(QObject *)
{
    if (!TreeView->Selected())
        return;
    const QList<QTreeWidgetItem *> selection = TreeView->SelectionList();
    QList<QTreeWidgetItem *> doomed;  // deleted for good
    for (QTreeWidgetItem *node : selection)
        if (!IsSpecial(*TTreeView::Data(node)) && InRecycleBin(node))
            doomed.append(node);
    QTreeWidgetItem *next = NodeAfterDelete(selection, doomed);
    {
        TTreeUpdate update(TreeView);
        InTransaction([&] {
            for (QTreeWidgetItem *node : selection) {
                TTreeNodeInfo &info = *TTreeView::Data(node);
                if (IsSpecial(info))
                    continue;
                if (doomed.contains(node))
                    DeleteRows(ItemsBelow(info.ID, true));
                else
                    MoveItem(node, RecycleBinInfo.Node);
            }
        });
        for (QTreeWidgetItem *node : doomed) {
            ForgetNodes(node);
            delete node;
        }
    }
    if (next)
        TreeView->Select(next);
}

// The node after the last selected one, as the user sees the tree; never one
// that the delete takes away.
QTreeWidgetItem *TMainForm::NodeAfterDelete(const QList<QTreeWidgetItem *> &selection,
                                            const QList<QTreeWidgetItem *> &doomed) const
{
    QTreeWidgetItem *last = nullptr;
    for (QTreeWidgetItem *node : selection)
        if (!last || TTreeView::SiblingIndex(node) > TTreeView::SiblingIndex(last))
            last = node;
    QTreeWidgetItem *parent = last->parent();
    const int index = TTreeView::SiblingIndex(last);
    QTreeWidgetItem *next =
        parent && index + 1 < parent->childCount() ? parent->child(index + 1) : TTreeView::NextNode(last);
    auto goes = [&doomed](QTreeWidgetItem *node) {
        for (QTreeWidgetItem *gone : doomed)
            if (node == gone || TTreeView::HasAsParent(node, gone))
                return true;
        return false;
    };
    while (next && goes(next))
        next = TTreeView::NextNode(next);
    return next ? next : RecycleBinInfo.Node;
}

void TMainForm::MoveItem(QTreeWidgetItem *node, QTreeWidgetItem *target)
{
    TTreeNodeInfo &info = *TTreeView::Data(node);
    const int32_t ownerId = TTreeView::Data(target)->ID;
    db::Table &items = DM->ItemsTable;
    if (items.Locate(QStringLiteral("ID"), info.ID, LocateOptions)) {
        items.Edit();
        items.FieldByName(QStringLiteral("OwnerID"))->SetAsInteger(ownerId);
        items.Post();
    }
    info.OwnerID = ownerId;
    TreeView->MoveTo(node, target);
}

void TMainForm::EmptyRecycleBinActionExecute(QObject *)
{
    QTreeWidgetItem *bin = RecycleBinInfo.Node;
    if (!bin || bin->childCount() == 0)
        return;
    {
        TTreeUpdate update(TreeView);
        InTransaction([&] { DeleteRows(ItemsBelow(RecycleBinInfo.ID, false)); });
        while (bin->childCount() > 0) {
            QTreeWidgetItem *child = bin->child(0);
            ForgetNodes(child);
            delete child;
        }
    }
    TreeView->Select(bin);
    FillFolderList(bin);
}

// ---- drag and drop ----

void TMainForm::TreeViewMouseDown(Qt::MouseButton button, const QPoint &position)
{
    ShiftAtMouseDown = TreeView->ShiftAtMouseDown();
    if (button == Qt::RightButton)
        if (QTreeWidgetItem *node = TreeView->itemAt(position))
            TreeView->Select(node);
}

void TMainForm::TreeViewStartDrag()
{
    DraggedNodes.Clear();
    const QList<QTreeWidgetItem *> selection = TreeView->SelectionList();
    for (QTreeWidgetItem *node : selection)
        DraggedNodes.Add(node);
    DraggedCount = static_cast<int32_t>(DraggedNodes.Count());
}

bool TMainForm::TreeViewDragOver(QTreeWidgetItem *target)
{
    QTreeWidgetItem *selected = TreeView->Selected();
    if (!target || !selected)
        return false;
    const TTreeNodeInfo &source = *TTreeView::Data(selected);
    const TTreeNodeInfo &onto = *TTreeView::Data(target);
    if (IsSpecial(source) || !IsFolder(onto) || target == selected)
        return false;
    if (onto.ID == source.OwnerID && !ShiftAtMouseDown)
        return false;
    // Every dragged node, not only the focused one: none may land in itself.
    for (uint32_t i = 0; i < DraggedNodes.Count(); ++i) {
        QTreeWidgetItem *dragged = DraggedNodes.Get(i);
        if (dragged == target || TTreeView::HasAsParent(target, dragged) || IsSpecial(*TTreeView::Data(dragged)))
            return false;
    }
    return !TTreeView::HasAsParent(target, selected);
}

void TMainForm::TreeViewDragDrop(QTreeWidgetItem *target)
{
    if (DraggedCount == 0 || !TreeViewDragOver(target))
        return;
    QTreeWidgetItem *last = nullptr;
    {
        TTreeUpdate update(TreeView);
        InTransaction([&] {
            for (uint32_t i = 0; i < DraggedNodes.Count(); ++i) {
                last = DraggedNodes.Get(i);
                MoveItem(last, target);
            }
        });
        target->setExpanded(true);
    }
    TreeView->Select(last);
}

// ---- moving among siblings ----

void TMainForm::MoveUpActionExecute(QObject *)
{
    QTreeWidgetItem *node = TreeView->Selected();
    if (!node || !node->parent())
        return;
    const int index = TTreeView::SiblingIndex(node);
    if (index > 0)
        TreeView->MoveTo(node, node->parent(), index - 1);
}

void TMainForm::MoveDownActionExecute(QObject *)
{
    QTreeWidgetItem *node = TreeView->Selected();
    if (!node || !node->parent())
        return;
    QTreeWidgetItem *parent = node->parent();
    const int index = TTreeView::SiblingIndex(node);
    if (index + 1 < parent->childCount())
        TreeView->MoveTo(parent->child(index + 1), parent, index);
}
