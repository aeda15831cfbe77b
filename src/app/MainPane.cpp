// The right-hand pane: which page shows for the selected node, the folder
// list, and the password gate in front of locked items.
#include "app/Main.h"

#include "app/FolderList.h"
#include "app/TreeView.h"
#include "editors/Contacts.h"
#include "editors/Notes.h"
#include "editors/Password.h"
#include "platform/core/PasswordHash.h"
#include "platform/forms/Application.h"
#include "platform/forms/Dialogs.h"
#include "platform/theme/ImageList.h"
#include "store/Datamodule.h"
#include "store/Favorites.h"
#include "store/Items.h"

#include <QTreeWidget>

db::Table *TMainForm::TableOfKind(int32_t kind) const
{
    return ::TableOfKind(*DM, kind);
}

std::pair<TAction *, TAction *> TMainForm::KindCommands(int32_t kind) const
{
    switch (kind) {
    case ikNote:
        return {Commands.NotebookAction, Commands.TrayNotebookAction};
    case ikContact:
        return {Commands.ContactBookAction, Commands.TrayContactBookAction};
    case ikLink:
        return {Commands.BookmarkManagerAction, Commands.TrayBookmarkManagerAction};
    default:
        return {nullptr, nullptr};
    }
}

void TMainForm::SetRichTextMenusVisible(bool visible)
{
    for (TSubmenuItem *menu : {Menus.EditMenuItem2, Menus.FontMenuItem2, Menus.ParagraphMenuItem, Menus.FormatMenuItem,
                               Menus.Insert1, Menus.Table1})
        menu->SetItemVisible(visible);
}

void TMainForm::SwitchPane(int32_t oldKind, int32_t newKind)
{
    if (Starting || SwitchingPane || (!Session.DatabaseOpen && newKind != ikFolder) || oldKind == newKind)
        return;
    TFlagScope switching(SwitchingPane);
    if (CurrentTable)
        CurrentTable->PostPendingEdit();

    if (auto [command, trayCommand] = KindCommands(oldKind); command) {
        command->setChecked(false);
        trayCommand->setChecked(false);
        SetPageShown(KindPages[oldKind], false);
    }
    SetRichTextMenusVisible(newKind == ikNote);
    if (auto [command, trayCommand] = KindCommands(newKind); command) {
        for (TAction *action : {Commands.AutosortAction, Commands.RenameAction, Commands.PropertiesAction,
                                Commands.CollapseAction, Commands.ExpandAction, Commands.SetPasswordAction})
            EnableCommand(action, true);
        EnableCommand(Commands.MoveUpAction, !Session.Settings.Autosort);
        EnableCommand(Commands.MoveDownAction, !Session.Settings.Autosort);
        command->setChecked(true);
        trayCommand->setChecked(true);
        CurrentTable = TableOfKind(newKind);
        CurrentPage = KindPages[newKind];
    } else {
        CurrentTable = nullptr;
        CurrentPage = nullptr;
    }
    PaneKind = newKind;
}

void TMainForm::SetPageShown(QWidget *page, bool shown)
{
    if (!page)
        return;
    page->setVisible(shown);
    // A hidden card keeps nothing of the contact it showed.
    if (!shown && page == ContactsForm)
        ContactsForm->Clear();
    // The folder list shows whenever no page does.
    bool anyPage = false;
    for (QWidget *each : KindPages)
        anyPage = anyPage || (each && each->isVisibleTo(DockPanel));
    ListView->setVisible(!anyPage);
}

void TMainForm::TreeViewChange(QObject *sender, QTreeWidgetItem *node)
{
    if (Starting || ChangingSelection || ClosingDatabase || !node)
        return;
    TFlagScope changing(ChangingSelection);
    PostPaneEdit();

    TTreeNodeInfo &info = *TTreeView::Data(node);
    ShownItemID = info.ID;
    SwitchPane(PaneKind, PaneKindOfMode(info.Mode));
    db::Table &items = DM->ItemsTable;
    const bool special = IsSpecial(info);
    if (IsFolder(info)) {
        if (!special && items.Locate(QStringLiteral("ID"), info.ID) && !PasswordGate(node, info))
            return;
        FillFolderList(node);
    }
    if (special) {
        SetCommandsForSpecialNode(info.ID == RootItemID, node);
        return;
    }
    if (!items.Locate(QStringLiteral("ID"), info.ID))
        return;
    ShowItemCaption(items.FieldByName(QStringLiteral("Title"))->AsString());

    for (TAction *action : AddCommands())
        EnableCommand(action, true);
    EnableCommand(Commands.DeleteAction, true);
    EnableCommand(Commands.RenameAction, true);
    Commands.EmptyRecycleBinAction->setVisible(false);
    EnableCommand(Commands.SetPasswordAction, true);
    if (IsFolder(info)) {
        // Folders move among their siblings as items do.
        EnableCommand(Commands.MoveUpAction, !Session.Settings.Autosort);
        EnableCommand(Commands.MoveDownAction, !Session.Settings.Autosort);
    } else {
        EnableCommand(Commands.PropertiesAction, true);
    }
    if (!PasswordGate(node, info))
        return;
    if (IsFolder(info)) {
        SetPageShown(CurrentPage, false);
        return;
    }
    if (!CurrentTable || !CurrentTable->Locate(QStringLiteral("ID"), info.LinkID)) {
        MessageDlg(Session.Texts.RecordAbsentString, Session.Texts.ErrorString, TMsgDlgType::mtError, mbOK);
        SetPageShown(CurrentPage, false);
        return;
    }
    LoadPage(info);
    SetPageShown(CurrentPage, true);
}

// What was typed into the pane is stored before the selection moves on.
// When it cannot be (a full disk), the selection stays where it was: the
// tree's highlight goes back to the item the pane shows, so the next typing
// lands in the highlighted item and nowhere else.
void TMainForm::PostPaneEdit()
{
    if (!CurrentTable)
        return;
    try {
        CurrentTable->PostPendingEdit();
    } catch (...) {
        if (QTreeWidgetItem *shown = ShownItemID ? NodeOfEntry(*ShownItemID) : nullptr) {
            TTreeUpdate quiet(TreeView);
            TreeView->Select(shown);
        }
        throw;
    }
}

QList<TAction *> TMainForm::AddCommands() const
{
    return {Commands.AddGlobalAction, Commands.AddFolderAction,  Commands.AddAction,
            Commands.AddNoteAction,   Commands.AddContactAction, Commands.AddBookmarkAction};
}

QString TMainForm::ItemCaption(const QString &title) const
{
    return title + QStringLiteral(" - ") + Session.Program.ProductTitle;
}

void TMainForm::ShowItemCaption(const QString &title)
{
    setWindowTitle(ItemCaption(title));
    TApplication::SetTitle(windowTitle());
}

const TImageList *TMainForm::Images() const
{
    return ImageList.get();
}

int32_t TMainForm::KindImage(int kind) const
{
    return KindImages[kind];
}

QTreeWidgetItem *TMainForm::SelectedNode() const
{
    return TreeView->Selected();
}

int32_t TMainForm::ShownKind() const
{
    return PaneKind;
}

QWidget *TMainForm::ShownPage() const
{
    return CurrentPage;
}

db::Table *TMainForm::ShownTable() const
{
    return CurrentTable;
}

void TMainForm::ShowNode(QTreeWidgetItem *node)
{
    {
        TTreeUpdate quiet(TreeView);
        TreeView->Select(node);
    }
    TreeViewChange(this, node);
    activateWindow();
}

void TMainForm::FocusTree()
{
    TreeView->setFocus();
}

void TMainForm::RefreshShownItem()
{
    TreeViewChange(this, TreeView->Selected());
}

void TMainForm::ShowItemTitle(const QString &title)
{
    setWindowTitle(ItemCaption(title));
}

QWidget *TMainForm::Widget()
{
    return this;
}

void TMainForm::SetCommandsForSpecialNode(bool root, QTreeWidgetItem *node)
{
    for (TAction *action : AddCommands())
        EnableCommand(action, root);
    for (TAction *action : {Commands.DeleteAction, Commands.PropertiesAction, Commands.RenameAction,
                            Commands.SetPasswordAction, Commands.MoveUpAction, Commands.MoveDownAction})
        EnableCommand(action, false);
    Commands.EmptyRecycleBinAction->setVisible(!root);
    EnableCommand(Commands.EmptyRecycleBinAction, !root && node->childCount() > 0);
}

void TMainForm::LoadPage(const TTreeNodeInfo &info)
{
    if (PaneKind == ikContact && CurrentPage == ContactsForm)
        ContactsForm->FillFromCurrentRow(info.Node->text(0));
    if (PaneKind == ikLink)
        LoadBookmark();
    if (PaneKind == ikNote && NotesForm)
        NotesForm->FileName = SafeFileName(info.Title) + QStringLiteral(".rtf");
}

bool TMainForm::UnlockItem(int32_t itemId)
{
    for (const TItemLock &lock : Session.ActivePasswords.LocksNotGiven(DM->Connection, itemId)) {
        const TTypedPassword typed = AskPassword();
        if (typed.isEmpty() || !Session.DatabaseOpen)
            return false;
        if (!CheckPassword(lock.Password, typed)) {
            MessageDlg(Session.Texts.AccessDeniedString, Session.Texts.WarningString, TMsgDlgType::mtWarning, mbOK);
            return false;
        }
        Session.ActivePasswords.Add(TActivePassword{PaneKindOfMode(lock.Mode), lock.ID, lock.LinkID});
    }
    return true;
}

// Whether the current Items row, the node's, or a folder above the node has
// a password not yet given: most selections pass here without a read. The
// rule is the one ActivePasswords.LocksNotGiven reads from the rows.
bool TMainForm::LockedOnPath(QTreeWidgetItem *node)
{
    if (!DM->ItemsTable.FieldByName(QStringLiteral("Password"))->AsString().isEmpty() &&
        !IsUnlocked(*TTreeView::Data(node)))
        return true;
    for (QTreeWidgetItem *above = node->parent(); above; above = above->parent())
        if (const TTreeNodeInfo *info = TTreeView::Data(above); info && info->HasPassword && !IsUnlocked(*info))
            return true;
    return false;
}

// What the tree shows of a node still locked: the top-most locked item on
// its way up, whose caption is all the tree lets be seen.
QTreeWidgetItem *TMainForm::ShutNodeOnPath(QTreeWidgetItem *node)
{
    QTreeWidgetItem *shut = node;
    for (QTreeWidgetItem *above = node->parent(); above; above = above->parent())
        if (const TTreeNodeInfo *info = TTreeView::Data(above); info && info->HasPassword && !IsUnlocked(*info))
            shut = above;
    return shut;
}

// An item still locked, by its own password or a folder's above it, asks
// for them; a wrong or empty answer leaves it shut.
bool TMainForm::PasswordGate(QTreeWidgetItem *node, const TTreeNodeInfo &info)
{
    if (!LockedOnPath(node) || UnlockItem(info.ID))
        return true;
    // The end of the session under the prompt closed the file: the node and
    // its entry are gone with the tree.
    if (!Session.DatabaseOpen)
        return false;
    {
        TTreeUpdate quiet(TreeView);
        TreeView->Select(node);
    }
    ShowShut(node);
    return false;
}

// A node whose check was not passed: the pane, the folder list and the item
// commands show nothing of it, and the caption no more than the tree.
void TMainForm::ShowShut(QTreeWidgetItem *node)
{
    ShowItemCaption(ShutNodeOnPath(node)->text(0));
    SetPageShown(CurrentPage, false);
    for (TAction *action : AddCommands())
        EnableCommand(action, false);
    for (TAction *action : {Commands.RenameAction, Commands.DeleteAction, Commands.PropertiesAction,
                            Commands.MoveUpAction, Commands.MoveDownAction, Commands.SetPasswordAction})
        EnableCommand(action, false);
    ClearFolderList();
}

void TMainForm::FillFolderList(QTreeWidgetItem *node)
{
    std::vector<TFolderList::TRow> rows;
    rows.reserve(size_t(node->childCount()) + 1);
    QTreeWidgetItem *up = node->parent() ? node->parent() : node;
    rows.push_back({TTreeView::Data(up)->ID, QStringLiteral(".."), TTreeView::ImageIndex(node)});
    for (int i = 0; i < node->childCount(); ++i) {
        QTreeWidgetItem *child = node->child(i);
        rows.push_back({TTreeView::Data(child)->ID, child->text(0), TTreeView::ImageIndex(child)});
    }
    ListView->Fill(std::move(rows));
}

QTreeWidgetItem *TMainForm::NodeOfEntry(int32_t id)
{
    if (id == Session.RootInfo.ID)
        return Session.RootInfo.Node;
    if (id == Session.RecycleBinInfo.ID)
        return Session.RecycleBinInfo.Node;
    for (uint32_t i = 0; i < Session.NodeInfos.Count(); ++i)
        if (Session.NodeInfos.Get(i).ID == id && Session.NodeInfos.Get(i).Node)
            return Session.NodeInfos.Get(i).Node;
    return nullptr;
}

void TMainForm::ListViewDblClick(QObject *)
{
    const std::optional<int32_t> id = ListView->CurrentID();
    if (!id)
        return;
    QTreeWidgetItem *node = NodeOfEntry(*id);
    if (node && node != TreeView->Selected())
        TreeView->Select(node);
}
