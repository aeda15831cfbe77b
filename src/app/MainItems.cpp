// The commands that change the tree: add, rename, delete, empty the recycle
// bin, drag and drop, and move among siblings. Each keeps the Items row, the
// kind's row, the node and its entry in step, and writes in one transaction.
#include "app/Main.h"

#include "app/TreeView.h"
#include "editors/Contacts.h"
#include "editors/Notes.h"
#include "editors/ui_Contacts.h"
#include "platform/core/StopRequest.h"
#include "platform/forms/Application.h"
#include "platform/theme/ImageList.h"
#include "store/Datamodule.h"
#include "store/Favorites.h"
#include "store/Items.h"
#include "tools/Wait.h"

#include <QTreeWidget>
#include <algorithm>
#include <optional>

namespace {

// Runs a delete for good, which may take long on a large folder: the end of
// the session stops it, all or nothing, and a stop is no error to tell of.
// False when it was stopped.
bool RunStoppable(const std::function<void()> &work)
{
    const TApplication::StoppableWorkScope stoppable;
    try {
        work();
    } catch (const WorkStopped &) {
        return false;
    }
    return true;
}

}  // namespace

void TMainForm::InTransaction(const std::function<void()> &work)
{
    TShownRows shown;
    if (QTreeWidgetItem *selected = TreeView->Selected()) {
        const TTreeNodeInfo &info = *TTreeView::Data(selected);
        shown.ItemID = info.ID;
        if (!IsFolder(info)) {
            shown.KindTable = TableOfKind(KindOfMode(info.Mode));
            shown.LinkID = info.LinkID;
        }
    }
    // A page bound to a row that is not the selected item's must not take
    // the next typing.
    WriteInTransaction(*DM, shown, work, [this] { SetPageShown(CurrentPage, false); });
}

// Where a new item goes: into the selected folder, or next to the selected item.
std::pair<int32_t, QTreeWidgetItem *> TMainForm::Placement(QTreeWidgetItem *selected) const
{
    const TTreeNodeInfo &info = *TTreeView::Data(selected);
    if (IsFolder(info))
        return {info.ID, selected};
    return {info.OwnerID, selected->parent()};
}

TTreeNodeInfo &TMainForm::AppendEntry(QTreeWidgetItem *node, int32_t id, int32_t ownerId, int32_t linkId, int32_t mode)
{
    TTreeNodeInfo entry;
    entry.ID = id;
    entry.OwnerID = ownerId;
    entry.LinkID = linkId;
    entry.Mode = mode;
    entry.Flags = TTreeView::SiblingIndex(node);
    entry.Title = NewItemTitle;
    entry.Node = node;
    Session.NodeInfos.Add(entry);
    TTreeNodeInfo &added = Session.NodeInfos.Get(Session.NodeInfos.CursorIndex);
    TTreeView::SetData(node, &added);
    return added;
}

// A new node under the selected folder or beside the selected item, its row
// and its entry.
QTreeWidgetItem *TMainForm::AddItemNode(int32_t mode, bool expandParent)
{
    QTreeWidgetItem *selected = TreeView->Selected();
    QTreeWidgetItem *node = nullptr;
    InTransaction([&] {
        const auto [ownerId, parent] = Placement(selected);
        node = TreeView->AddChild(parent, NewItemTitle);
        try {
            if (expandParent)
                parent->setExpanded(true);
            const TNewItem item = InsertItem(*DM, mode, ownerId, TTreeView::SiblingIndex(node));
            AppendEntry(node, item.ID, ownerId, item.LinkID, mode);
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
    QTreeWidgetItem *node = AddItemNode(kind, true);
    TTreeView::SetImageIndex(node, KindImages[kind]);
    TTreeView::SetSelectedIndex(node, KindImages[kind]);
    TreeView->Select(node);
    TreeView->StartEdit(node);
}

void TMainForm::TakeInsertKey(TAction *command)
{
    for (TAction *action :
         {Commands.AddFolderAction, Commands.AddNoteAction, Commands.AddContactAction, Commands.AddBookmarkAction})
        action->setShortcut(QKeySequence());
    command->setShortcut(QKeySequence(Qt::Key_Insert));
}

void TMainForm::AddNoteActionExecute(QObject *)
{
    TakeInsertKey(Commands.AddNoteAction);
    AddItem(ikNote);
}

void TMainForm::AddContactActionExecute(QObject *)
{
    TakeInsertKey(Commands.AddContactAction);
    AddItem(ikContact);
}

void TMainForm::AddBookmarkActionExecute(QObject *)
{
    TakeInsertKey(Commands.AddBookmarkAction);
    AddItem(ikLink);
}

void TMainForm::AddActionExecute(QObject *)
{
    if (!CurrentTable || !TreeView->Selected())
        return;
    QTreeWidgetItem *node = AddItemNode(PaneKind, false);
    TTreeView::SetImageIndex(node, Img::AddedItem);
    TTreeView::SetSelectedIndex(node, Img::AddedItem);
    TreeViewChange(this, node);
    TreeView->StartEdit(node);
}

void TMainForm::AddGlobalActionExecute(QObject *sender)
{
    AddActionExecute(sender);
}

void TMainForm::AddFolderActionExecute(QObject *)
{
    if (!TreeView->Selected())
        return;
    QTreeWidgetItem *node = AddItemNode(FolderMode(PaneKind), false);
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
    Commands.DeleteAction->setShortcut(QKeySequence());  // Del edits the caption now
    const TTreeNodeInfo *info = TTreeView::Data(node);
    // The root and the recycle bin have no row a new caption could go to.
    if (!info || IsSpecial(*info))
        return false;
    return !info->HasPassword || IsUnlocked(*info);
}

void TMainForm::TreeViewEdited(QTreeWidgetItem *node, QString &text)
{
    Commands.DeleteAction->setShortcut(QKeySequence(Qt::Key_Delete));
    TTreeNodeInfo &info = *TTreeView::Data(node);
    bool renamed = false;
    try {
        renamed = RenameItem(*DM, info.ID, text);
    } catch (...) {
        text = info.Title;
        throw;
    }
    if (!renamed) {
        text = info.Title;
        return;
    }
    info.Title = text;
    ShowItemCaption(text);
    info.Title = text;
    ShowItemCaption(text);
    if (PaneKind == ikContact && ContactsForm)
        ContactsForm->ui().DisplayAsComboBox->setEditText(text);
    if (PaneKind == ikNote && NotesForm)
        NotesForm->FileName = SafeFileName(text) + QStringLiteral(".rtf");
}

// ---- deleting ----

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
    return node != Session.RecycleBinInfo.Node && TTreeView::HasAsParent(node, Session.RecycleBinInfo.Node);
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
        // A folder may hold thousands of items, shown or not.
        std::optional<WaitWindowScope> wait;
        if (std::any_of(doomed.begin(), doomed.end(),
                        [](QTreeWidgetItem *node) { return IsFolder(*TTreeView::Data(node)) || node->childCount(); }))
            wait.emplace();
        TTreeUpdate update(TreeView);
        const bool done = RunStoppable([&] {
            InTransaction([&] {
                for (QTreeWidgetItem *node : selection) {
                    TTreeNodeInfo &info = *TTreeView::Data(node);
                    if (IsSpecial(info))
                        continue;
                    if (doomed.contains(node))
                        DeleteItemWithDescendants(*DM, info.ID);
                    else
                        MoveItem(node, Session.RecycleBinInfo.Node);
                }
            });
        });
        if (!done)
            return;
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
    return next ? next : Session.RecycleBinInfo.Node;
}

void TMainForm::MoveItem(QTreeWidgetItem *node, QTreeWidgetItem *target)
{
    TTreeNodeInfo &info = *TTreeView::Data(node);
    const int32_t ownerId = TTreeView::Data(target)->ID;
    MoveItemRow(*DM, info.ID, ownerId);
    info.OwnerID = ownerId;
    TreeView->MoveTo(node, target);
}

void TMainForm::EmptyRecycleBinActionExecute(QObject *)
{
    QTreeWidgetItem *bin = Session.RecycleBinInfo.Node;
    if (!bin || bin->childCount() == 0)
        return;
    {
        WaitWindowScope wait;
        TTreeUpdate update(TreeView);
        if (!RunStoppable([&] { InTransaction([&] { DeleteDescendants(*DM, Session.RecycleBinInfo.ID); }); }))
            return;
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
        TreeView->Select(last);
    }
    // The moved item may now lie under a folder with a password: it passes
    // the same check as any selection, and the pane follows once.
    const int32_t id = TTreeView::Data(last)->ID;
    if (!Session.ActivePasswords.LockedOnTheWay(DM->Connection, id)) {
        TreeViewChange(this, last);
        return;
    }
    // The prompt waits until the drag is over, which is still running its
    // own loop now; meanwhile the item shows as shut.
    ShowShut(last);
    QMetaObject::invokeMethod(this, Guarded([this, id] {
                                  QTreeWidgetItem *node = Session.DatabaseOpen ? NodeOfEntry(id) : nullptr;
                                  if (node && node == TreeView->Selected())
                                      TreeViewChange(this, node);
                              }),
                              Qt::QueuedConnection);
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
