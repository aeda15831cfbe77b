// Imports and exports: contacts from a separated-values file, notes from
// TreePad and KeyNote files, bookmarks from and to a favourites folder. The
// rows are written by the store in one transaction each; this unit asks,
// shows the wait and progress windows, and puts the new items in the tree.
#include "app/Main.h"

#include "app/TreeView.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/StopRequest.h"
#include "platform/forms/Application.h"
#include "platform/forms/Dialogs.h"
#include "platform/registry/Registry.h"
#include "store/CsvImport.h"
#include "store/Datamodule.h"
#include "store/Favorites.h"
#include "store/Items.h"
#include "store/NoteImport.h"
#include "tools/Import.h"
#include "tools/ImportOutlookContacts.h"
#include "tools/Wait.h"

#include <QFileDialog>
#include <QHash>
#include <QLabel>
#include <QProgressBar>
#include <QScopeGuard>

namespace {
// How often a long import redraws its window and takes a click on Cancel.
constexpr qsizetype ProgressEveryRecords = 256;
const QString ShellFoldersKey =
    QStringLiteral("\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders");
}

void TMainForm::ConnectImportHandlers()
{
    const std::pair<TAction *, void (TMainForm::*)(QObject *)> commands[] = {
        {Commands.ImportOutlookContactsAction, &TMainForm::ImportOutlookContactsActionExecute},
        {Commands.TreePadImportAction, &TMainForm::TreePadImportActionExecute},
        {Commands.KeyNoteImportAction, &TMainForm::KeyNoteImportActionExecute},
        {Commands.ImportIEBookmarksAction, &TMainForm::ImportIEBookmarksActionExecute},
        {Commands.ExportIEBookmarksAction, &TMainForm::ExportIEBookmarksActionExecute},
        {Commands.SyncBookmarksAction, &TMainForm::SyncBookmarksActionExecute},
    };
    ConnectCommands(commands);
}

// The store reads its tables again after an import, dropping pending edits:
// what the user typed is posted first.
void TMainForm::PostPendingEdits()
{
    for (db::Table *table : DM->Tables())
        table->PostPendingEdit();
}

// After the store has read the tables again, they stand on their first rows:
// back to the selected item's rows.
void TMainForm::LocateShownRows()
{
    const QTreeWidgetItem *selected = TreeView->Selected();
    if (!selected)
        return;
    const TTreeNodeInfo &info = *TTreeView::Data(selected);
    if (IsSpecial(info))
        return;
    DM->ItemsTable.Locate(QStringLiteral("ID"), info.ID);
    db::Table *table = IsFolder(info) ? nullptr : TableOfKind(KindOfMode(info.Mode));
    if (table && table->Active())
        table->Locate(QStringLiteral("ID"), info.LinkID);
}

QTreeWidgetItem *TMainForm::AddImportedNode(QTreeWidgetItem *parent, int32_t id, int32_t ownerId, int32_t linkId,
                                            int32_t mode, int32_t flags, const QString &title)
{
    const int image = IsFolderMode(mode) ? KindImages[5] : KindImages[KindOfMode(mode)];
    QTreeWidgetItem *node = TreeView->AddChild(parent, title, nullptr, image);
    TTreeNodeInfo &entry = AppendEntry(node, id, ownerId, linkId, mode);
    entry.Title = title;
    entry.Flags = flags;
    return node;
}

// ---- contacts ----

void TMainForm::ImportOutlookContactsActionExecute(QObject *)
{
    // With no database there is nowhere to put the contacts.
    if (!Session.DatabaseOpen || !ImportOutlookContactsForm)
        return;
    if (ChosenFile(ImportOutlookContactsForm->OpenDialog).isEmpty())
        return;
    {
        // A large file takes a while to read.
        WaitWindowScope wait;
        ImportOutlookContactsForm->FormShow();
    }
    ShowModal(ImportOutlookContactsForm);
}

void TMainForm::ImportContacts(const TCsvFile &file, const QList<TCsvPair> &pairs)
{
    if (!Session.DatabaseOpen || file.Records.isEmpty())
        return;
    QTreeWidgetItem *selected = TreeView->Selected();
    // Named one by one: clang before 16 captures no structured binding.
    const auto placement = selected ? Placement(selected) : std::pair(Session.RootInfo.ID, Session.RootInfo.Node);
    const auto ownerId = placement.first;
    const auto parent = placement.second;
    QTreeWidgetItem *last = nullptr;
    {
        PostPendingEdits();
        QList<TImportedContact> contacts;
        try {
            // A reminder tick while the loop runs is held back until the
            // import is over.
            const TFlagScope importing(ImportingContacts);
            const TApplication::StoppableWorkScope stoppable;
            StoppableProgressScope progress(Session.Texts.ContactsImportString);
            const qsizetype total = file.Records.size();
            InTransaction([&] {
                contacts = StoreCsvContacts(*DM, file, pairs, ownerId, parent->childCount(),
                                            FormatSettings().ShortDateFormat, [&](qsizetype written) {
                                                if (written % ProgressEveryRecords == 0)
                                                    progress.ShowProgress(written, total);
                                            });
            });
        } catch (const WorkStopped &) {
            return;  // Cancel, or the end of the session: nothing was stored
        }
        // The tree is drawn once, when every contact has its node.
        TTreeUpdate update(TreeView);
        for (const TImportedContact &contact : contacts)
            last = AddImportedNode(parent, contact.ItemID, ownerId, contact.ContactID, ikContact, contact.Flags,
                                   contact.Title);
        parent->setExpanded(true);
    }
    // Selecting it shows it on the card, and puts the tables on its rows.
    if (last)
        TreeView->Select(last);
}

// ---- notes ----

void TMainForm::TreePadImportActionExecute(QObject *)
{
    ImportNoteFile(TNoteFileKind::TreePad, QStringLiteral("TreePad files (*.hjt)"), Session.Texts.TreePadImportString);
}

void TMainForm::KeyNoteImportActionExecute(QObject *)
{
    ImportNoteFile(TNoteFileKind::KeyNote, QStringLiteral("KeyNote files (*.knt)"), Session.Texts.KeyNoteImportString);
}

// The whole file is read before anything is stored, so a bad file leaves the
// database, the pane and the tree as they were.
void TMainForm::ImportNoteFile(TNoteFileKind kind, const QString &filter, const QString &label)
{
    if (!Session.DatabaseOpen)
        return;
    QFileDialog *dialog = OpenDialog();
    dialog->setNameFilter(filter);
    dialog->setDefaultSuffix(QString());
    dialog->selectFile(QString());
    const QString path = ChosenFile(dialog);
    if (path.isEmpty())
        return;

    QList<int> ids;
    {
        // The progress window shows once the file's marker is accepted, and
        // closes on every way out.
        auto closeProgress = qScopeGuard([] {
            if (ImportForm)
                ImportForm->close();
        });
        QList<TNoteNode> nodes;
        try {
            nodes = ReadNoteFile(path, kind, [&label](qint64 position, qint64 size) {
                if (!ImportForm)
                    return;
                if (!ImportForm->isVisible()) {
                    ImportForm->ImportLabel->setText(label);
                    ImportForm->ImportProgressBar->setValue(0);
                    ImportForm->show();
                }
                ImportForm->ShowPosition(position, size);
            });
        } catch (const TBadNoteFormat &) {
            MessageDlg(Session.Texts.BadFormatString, Session.Texts.WarningString, TMsgDlgType::mtWarning, mbOK);
            return;
        }
        if (nodes.isEmpty())
            return;
        SwitchPane(PaneKind, ikNote);
        SaveTreeState();
        PostPendingEdits();
        InTransaction([&] { ids = StoreNotes(*DM, nodes); });
    }
    BuildTree();
    // The first note is a top-level one. The tree loads no notes today, so
    // this finds nothing and the selection BuildTree restored stays.
    if (QTreeWidgetItem *first = NodeOfEntry(ids.constFirst()))
        TreeView->Select(first);
}

// ---- favourites ----

QString TMainForm::FavoritesFolder() const
{
    TRegistry registry(Session.Program.SettingsDir);
    if (!registry.OpenKey(ShellFoldersKey, false))
        return QString();
    return registry.ReadString(QStringLiteral("Favorites"));
}

// Mirrors the folder into the items under the root and gives every new item
// its node: a folder's children find it among the nodes made before them.
// Answers what was left out, for the caller to name once its wait is over.
TFavoritesImport TMainForm::ImportFavoritesIntoTree(const QString &folder)
{
    PostPendingEdits();
    TFavoritesImport result;
    InTransaction([&] { result = ImportFavorites(*DM, folder, Session.RootInfo.ID); });
    LocateShownRows();
    if (result.Made.isEmpty())
        return result;
    TTreeUpdate update(TreeView);
    QHash<int32_t, QTreeWidgetItem *> folders;
    folders.insert(Session.RootInfo.ID, Session.RootInfo.Node);
    for (uint32_t i = 0; i < Session.NodeInfos.Count(); ++i) {
        const TTreeNodeInfo &info = Session.NodeInfos.Get(i);
        if (info.Node && IsFolder(info))
            folders.insert(info.ID, info.Node);
    }
    for (const TFavoriteItem &item : result.Made) {
        QTreeWidgetItem *parent = folders.value(item.OwnerID);
        if (!parent)
            continue;
        QTreeWidgetItem *node =
            AddImportedNode(parent, item.ID, item.OwnerID, item.LinkID, item.Mode, item.Flags, item.Title);
        if (IsFolderMode(item.Mode))
            folders.insert(item.ID, node);
    }
    return result;
}

namespace {
QString ListedPaths(const QStringList &paths)
{
    // A long list would not fit on the screen.
    constexpr qsizetype Shown = 15;
    QString text = paths.mid(0, Shown).join(u'\n');
    if (paths.size() > Shown)
        text += u'\n' + TMainForm::tr("... and %1 more").arg(paths.size() - Shown);
    return text;
}
}  // namespace

void TMainForm::ShowSkippedFavorites(const TFavoritesImport &result)
{
    QStringList parts;
    if (!result.Unreadable.isEmpty())
        parts.append(tr("These files and folders could not be read and were skipped:") + u'\n' +
                     ListedPaths(result.Unreadable));
    if (!result.TooLong.isEmpty())
        parts.append(
            tr("These bookmarks have an address longer than %1 characters and were skipped:").arg(MaxUrlLength) +
            u'\n' + ListedPaths(result.TooLong));
    if (!parts.isEmpty())
        MessageDlg(parts.join(QStringLiteral("\n\n")), Session.Texts.WarningString, TMsgDlgType::mtWarning, mbOK);
}

void TMainForm::ImportIEBookmarksActionExecute(QObject *)
{
    const QString folder = FavoritesFolder();
    if (folder.isEmpty() || !Session.DatabaseOpen)
        return;
    TFavoritesImport result;
    {
        WaitWindowScope wait;
        result = ImportFavoritesIntoTree(folder);
    }
    ShowSkippedFavorites(result);
}

// Bookmarks below a folder whose password was not given in this session
// stay in the file; the folders that kept them are named afterwards.
QStringList TMainForm::ExportFavoritesOutsideLocks(const QString &folder)
{
    const QSet<int32_t> shut = Session.ActivePasswords.ShutItems(DM->Connection);
    QStringList leftOut;
    ExportFavorites(*DM, folder, Session.RootInfo.ID, [&](int id) {
        if (!shut.contains(id))
            return true;
        const QTreeWidgetItem *node = NodeOfEntry(id);
        leftOut.append(node ? node->text(0) : QString());
        return false;
    });
    return leftOut;
}

void TMainForm::ShowLockedFavorites(const QStringList &leftOut)
{
    if (leftOut.isEmpty())
        return;
    MessageDlg(tr("These folders have a password that was not given in this session; their bookmarks were not "
                  "exported:") +
                   u'\n' + ListedPaths(leftOut),
               Session.Texts.InformationString, TMsgDlgType::mtInformation, mbOK);
}

void TMainForm::ExportIEBookmarksActionExecute(QObject *)
{
    const QString folder = FavoritesFolder();
    if (folder.isEmpty() || !Session.DatabaseOpen)
        return;
    QStringList leftOut;
    {
        WaitWindowScope wait;
        PostPendingEdits();
        leftOut = ExportFavoritesOutsideLocks(folder);
    }
    ShowLockedFavorites(leftOut);
}

void TMainForm::SyncBookmarksActionExecute(QObject *)
{
    const QString folder = FavoritesFolder();
    if (folder.isEmpty() || !Session.DatabaseOpen)
        return;
    const TFavoritesImport result = ImportFavoritesIntoTree(folder);
    const QStringList leftOut = ExportFavoritesOutsideLocks(folder);
    ShowSkippedFavorites(result);
    ShowLockedFavorites(leftOut);
}
