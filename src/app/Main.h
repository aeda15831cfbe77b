#pragma once

#include "app/MainWindowRequests.h"
#include "app/Session.h"
#include "platform/forms/Actions.h"
#include "platform/forms/Components.h"
#include "platform/theme/TreeFont.h"
#include "store/ItemKinds.h"
#include "store/ListRecords.h"
#include "store/SGLList.h"

#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace db {
class Table;
}
class QFileDialog;
class QMenuBar;
class QSplitter;
class QTimer;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TFolderList;
class TIniFile;
class TImageList;
class TRegistry;
class TTrayComp;
class TTreeView;
struct TCsvFile;
struct TCsvPair;
struct TFavoritesImport;
enum class TNoteFileKind;

// Raises one of the window's re-entry flags for the life of a scope, errors
// included.
template <typename T> class TFlagScope {
public:
    explicit TFlagScope(T &flag) : Flag(flag) { Flag = 1; }
    ~TFlagScope() { Flag = 0; }
    TFlagScope(const TFlagScope &) = delete;
    TFlagScope &operator=(const TFlagScope &) = delete;

private:
    T &Flag;
};

// The commands of the main window's menus, toolbar and pop-up menus, made
// from one table (MainMenus.cpp).
struct TMainCommands {
    TAction *ExitAction, *HelpAction;
    TAction *NotebookAction, *ContactBookAction, *OrganizerAction, *BookmarkManagerAction, *ViewAction;
    TAction *TrayNotebookAction, *TrayContactBookAction, *TrayOrganizerAction, *TrayBookmarkManagerAction;
    TAction *ShowAlarmsAction, *CardfileImportAction, *RenameTreeItemAction;
    TAction *AutosortAction, *CollapseAction, *ExpandAction;
    TAction *AddGlobalAction, *AddFolderAction, *AddAction, *AddNoteAction, *AddContactAction, *AddBookmarkAction;
    TAction *DeleteAction, *RenameAction, *MoveUpAction, *MoveDownAction, *EmptyRecycleBinAction;
    TAction *DatabaseManagerAction, *NewDatabaseAction, *AddDatabaseAction, *DeleteDatabaseAction;
    TAction *CompressAction, *BackupAction, *RestoreAction;
    TAction *BackAction, *ForwardAction, *StopAction, *RefreshAction, *HomeAction, *ShellAction;
    TAction *IESaveAction, *IEPrintAction;
    TAction *QuickPersonalPhoneAction, *QuickPersonalMobileAction, *QuickPersonalEmailAction, *QuickPersonalWebAction;
    TAction *QuickBusinessPhoneAction, *QuickBusinessMobileAction, *QuickBusinessEmailAction, *QuickBusinessWebAction;
    TAction *InsertDateAction, *InsertTimeAction, *WordWebAction, *CalcAction, *ExplorerAction, *DialerAction;
    TAction *CalendarAction, *PropertiesAction, *SetPasswordAction, *FindAction;
    TAction *ImportOutlookContactsAction, *TreePadImportAction, *KeyNoteImportAction;
    TAction *ImportIEBookmarksAction, *ExportIEBookmarksAction, *SyncBookmarksAction;
    TAction *OptionsAction, *TipOfTheDayAction, *AboutAction;
};

// The menu items that the main window's units show, hide or translate by name.
struct TMainMenus {
    TMenuItem *TBXItem18, *TBXItem16, *AddMenuItem2, *AddSubfolder3, *AddChildMenuItem2;
    TMenuItem *AddNoteItem, *AddBookmarkItem, *TreePadMenuItem2, *KeyNoteMenuItem2, *TBXItem7;
    TMenuItem *ExportBookmarksMenuItem, *RichTextExportMenuItem;
    TMenuItem *TBXItem1, *TBXItem2, *TBXItem3, *ShowAlarmsMenuItem, *FindMenuItem2;
    TMenuItem *HomepageMenuItem2, *TrayDatabaseManagerItem;
    TMenuItem *PopupMoveUpItem, *PopupMoveDownItem;
    QAction *Separator2, *RichTextExportSeparator, *ToolsDialerSeparator;
    QAction *TreeMoveSeparator, *PopupMoveSeparator, *TraySeparator;
    TSubmenuItem *FileMenuItem, *TreeMenuItem, *ToolsMenuItem, *HelpMenuItem;
    TSubmenuItem *EditMenuItem2, *ViewMenuItem2, *FontMenuItem2, *ParagraphMenuItem, *FormatMenuItem, *Insert1, *Table1;
    TSubmenuItem *ImportSubmenuItem, *ImportNotesSubmenuItem, *ImportContactsSubmenuItem, *ImportBookmarksSubmenuItem;
    TSubmenuItem *ExportSubmenuItem, *ExportNotesSubmenuItem, *ExportContactsSubmenuItem, *ExportBookmarksSubmenuItem;
    TSubmenuItem *LanguageSubmenuItem;
};

// The main window: the tree, the pane, the commands of its menus and their
// handlers. What the program knows apart from its windows (the settings
// file, the message texts, the open database, the tree's entries, the
// unlocked items and the reminders) is the session's, which it is given and
// fills. A window that needs only the message texts or the program's names
// and folders includes MessageTexts.h or Program.h instead; an editor or a
// tool asks the window through MainWindowRequests.h. Its units:
//   Main.cpp          life cycle, settings, components, languages, small
//                     handlers
//   MessageTexts.cpp  the message texts, English and translated
//   ProgramSettings.cpp  the user's settings and their keys
//   MainMenus.cpp     the command table, menus, toolbar and pop-up menus
//   MainDatabase.cpp  opening and closing the database (the window's part;
//                     the rest is store/Database)
//   MainQuick.cpp     quick commands: contact numbers and addresses, the
//                     desktop's calculator, file manager and dialer
//   MainWeb.cpp       the bookmark page's web commands and loading a
//                     bookmark into its view
//   MainDatabaseFiles.cpp  the database list and manager, compaction,
//                     backup and restore
//   MainTree.cpp      building the tree, its state and order, folding
//   MainPane.cpp      the right-hand pane, folder list and password gate
//   MainItems.cpp     adding, renaming, deleting and moving items (the
//                     statements are store/Items)
//   MainImports.cpp   contact, note and favourites imports and the
//                     favourites export (the rows are store/CsvImport,
//                     store/NoteImport and store/Favorites)
//   MainReminders.cpp the reminder timer, the reminder windows, the calendar
//                     command and the birthday check (which reminders and
//                     birthdays are due is store/Reminders and store/Birthdays)
class TMainForm : public QMainWindow, public TMainWindowRequests {
    Q_OBJECT
public:
    explicit TMainForm(TSession &session, QWidget *parent = nullptr);
    ~TMainForm() override;

    // Life cycle.
    void FormCreate();
    void FormShow();
    bool FormCloseQuery();
    void FormClose();
    void FormDestroy();
    // Writes settings as the program ends, when no one may be asked anything:
    // a failure is logged and kept for the next start to report. What every
    // window writes is held and put in the file in one save by FormDestroy.
    void WriteSettingsAtExit(const std::function<void()> &write) override;
    // Logs what could not be written as the program ends and keeps it for
    // the next start to tell.
    void KeepExitFailure(const QString &failure);
    // The folder of the settings file and the default database.
    static QString SettingsFolder();
    // Another start of the program handed over to this one: to the front.
    void ShowFromAnotherStart();
    // The end of the desktop session: closes the window as Exit does.
    void WMQueryEndSession();

    // Handlers of this window.
    void ExitActionExecute(QObject *sender);
    void HelpActionExecute(QObject *sender);
    void AboutActionExecute(QObject *sender);
    void TipOfTheDayActionExecute(QObject *sender);
    void PropertiesActionExecute(QObject *sender);
    void OptionsActionExecute(QObject *sender);
    // Shows TreeFont and TreeBackgroundColor on the tree and stores both.
    void ApplyAndStoreTreeFont();
    // The editor pane opens to a usable width when the focus goes into it
    // while it has none.
    void ApplicationFocusChanged(QWidget *now);
    void OpenCollapsedPane();
    void SetPasswordActionExecute(QObject *sender);
    void FindActionExecute(QObject *sender);

    // Quick commands.
    void QuickContactActionExecute(QObject *sender);
    void CalcActionExecute(QObject *sender);
    void ExplorerActionExecute(QObject *sender);
    void DialerActionExecute(QObject *sender);

    // The bookmark page's web commands.
    void BackActionExecute(QObject *sender);
    void ForwardActionExecute(QObject *sender);
    void StopActionExecute(QObject *sender);
    void RefreshActionExecute(QObject *sender);
    void HomeActionExecute(QObject *sender);
    void ShellActionExecute(QObject *sender);
    void IESaveActionExecute(QObject *sender);
    void IEPrintActionExecute(QObject *sender);
    // Offline exactly when there is no connection; online, the bookmark's
    // address (http, https or ftp only) loads into the page's view.
    void LoadBookmark();

    void InsertDateActionExecute(QObject *sender);
    void InsertTimeActionExecute(QObject *sender);
    void WordWebActionExecute(QObject *sender);
    void HomepageMenuItem2Click(QObject *sender);
    void TrayCompMinimize(QObject *sender);
    void TrayCompRestore(QObject *sender);
    void TrayPopupMenuPopup(QObject *sender);
    void LanguageMenuItemClick(const QString &caption);
    void LoadLanguage(const QString &name);
    // The language of the rich-text editor's ready-made commands and dialogs.
    void SetRichTextLanguage(const QString &name);
    void SetQtLanguage(const QString &name);

    void EnableCommand(TAction *action, bool enabled);

    // Database files.

    void ReadDatabaseList();
    void RemoveWorkFileLeftovers();
    void OpenDatabase(const QString &path);
    void CloseDatabase();
    void CreateDatabaseFile(const QString &path);
    // A bare file name stands for a file of the settings folder.
    QString DatabaseFullPath(const QString &path) const;
    void LoadAlarmInfos();

    // The database list and its manager, compaction, backup and restore.
    void DatabaseManagerActionExecute(QObject *sender);
    void NewDatabaseActionExecute(QObject *sender);
    void AddDatabaseActionExecute(QObject *sender);
    void DeleteDatabaseActionExecute(QObject *sender);
    void CompressActionExecute(QObject *sender);
    void BackupActionExecute(QObject *sender);
    void RestoreActionExecute(QObject *sender);
    // Compress and Backup need an open database.
    void UpdateDatabaseCommands();
    // [Options] BackupPassword: the password of every backup archive.
    QString BackupPassword() const;

    // The item tree.
    void BuildTree();
    void SaveTreeState();
    bool IsUnlocked(const TTreeNodeInfo &info);
    // Whether the item's own password was given in this run.
    bool IsUnlocked(int32_t id, int32_t mode);
    // Asks for the item's password and for those of the folders above it
    // that are not yet unlocked in this run, the top-most first: true when
    // every one was given. A wrong password is refused with a warning.
    bool UnlockItem(int32_t itemId) override;
    void AutosortActionExecute(QObject *sender);
    void CollapseActionExecute(QObject *sender);
    void ExpandActionExecute(QObject *sender);
    bool TreeViewExpanding(QTreeWidgetItem *node);
    void TreeViewEnter();
    void TreeViewExit();

    // The right-hand pane.
    void SwitchPane(int32_t oldKind, int32_t newKind);
    void TreeViewChange(QObject *sender, QTreeWidgetItem *node);
    void ListViewDblClick(QObject *sender);
    db::Table *TableOfKind(int32_t kind) const;
    // What the editors and tools ask of the window.
    const TImageList *Images() const override;
    int32_t KindImage(int kind) const override;
    QTreeWidgetItem *SelectedNode() const override;
    int32_t ShownKind() const override;
    QWidget *ShownPage() const override;
    db::Table *ShownTable() const override;
    void ShowNode(QTreeWidgetItem *node) override;
    void FocusTree() override;
    void RefreshShownItem() override;
    void ShowItemTitle(const QString &title) override;
    QWidget *Widget() override;
    // "title - product", the caption of the window while an item is shown.
    QString ItemCaption(const QString &title) const;

    // Item commands.
    void AddItem(int32_t kind);
    void AddNoteActionExecute(QObject *sender);
    void AddContactActionExecute(QObject *sender);
    void AddBookmarkActionExecute(QObject *sender);
    void AddActionExecute(QObject *sender);
    void AddGlobalActionExecute(QObject *sender);
    void AddFolderActionExecute(QObject *sender);
    void RenameActionExecute(QObject *sender);
    bool TreeViewEditing(QTreeWidgetItem *node);
    void TreeViewEdited(QTreeWidgetItem *node, QString &text);
    void DeleteActionExecute(QObject *sender);
    void EmptyRecycleBinActionExecute(QObject *sender);
    void TreeViewMouseDown(Qt::MouseButton button, const QPoint &position);
    void TreeViewStartDrag();
    bool TreeViewDragOver(QTreeWidgetItem *target);
    void TreeViewDragDrop(QTreeWidgetItem *target);
    void MoveUpActionExecute(QObject *sender);
    void MoveDownActionExecute(QObject *sender);

    // Imports and exports.
    void ImportOutlookContactsActionExecute(QObject *sender);
    void TreePadImportActionExecute(QObject *sender);
    void KeyNoteImportActionExecute(QObject *sender);
    void ImportIEBookmarksActionExecute(QObject *sender);
    void ExportIEBookmarksActionExecute(QObject *sender);
    void SyncBookmarksActionExecute(QObject *sender);
    // Stores every record of file as a contact, in the selected folder or
    // beside the selected item, and shows them with the last one selected.
    void ImportContacts(const TCsvFile &file, const QList<TCsvPair> &pairs);
    // The favourites folder setting; empty (the default) leaves the
    // favourites commands doing nothing.
    QString FavoritesFolder() const;
    // Reminders, the calendar and birthdays.
    void TimerTimer(QObject *sender);
    void ShowReminder(const TAlarmInfo &entry);
    void CalendarActionExecute(QObject *sender);
    void CheckBirthdays();

    // The file dialogs are made when first wanted: a file dialog is among
    // the costliest widgets to build, and most sessions never show one.
    QFileDialog *OpenDialog();
    QFileDialog *SaveDialog();

    // The note page's commands on the Edit, Font, Paragraph, Format, Insert
    // and Table menus; once, when the note page is there.
    void FillRichTextMenus();

    // The program folder for tests; empty means next to the binary.
    static QString ProgramFolderOverride;

    // What the program knows apart from this window; the entry point owns it.
    TSession &Session;

    // The components other windows and the tests reach.
    TTreeView *TreeView = nullptr;
    TFolderList *ListView = nullptr;
    QSplitter *Splitter = nullptr;
    QWidget *DockPanel = nullptr;
    QMenu *PopupMenu = nullptr;
    TTrayComp *TrayComp = nullptr;
    QTimer *Timer = nullptr;
    std::unique_ptr<TImageList> ImageList;
    TMainCommands Commands;
    TMainMenus Menus;
    TComponents Components;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The tests' view of the window's own state.
    friend struct TMainFormProbe;

    QMenuBar *MainMenu = nullptr;
    QWidget *TreeViewPane = nullptr;
    QWidget *TreeViewToolbarPanel = nullptr;
    QToolBar *TreeViewToolbar = nullptr;
    QObject *ActionList = nullptr;
    QMenu *TrayPopupMenu = nullptr;
    std::unique_ptr<TImageList> ToolbarImageList;
    std::unique_ptr<TImageList> TrayImageList;
    // The docked page of each pane kind (notes, contacts, bookmarks).
    QWidget *KindPages[5] = {};
    QString RichTextLanguage = QStringLiteral("English (US)");

    int32_t PaneKind = ikFolder;
    db::Table *CurrentTable = nullptr;
    QWidget *CurrentPage = nullptr;
    int32_t KindImages[6] = {};

    // The window's re-entry flags and drag state.
    bool SwitchingPane = false;
    bool ChangingSelection = false;
    bool ShiftAtMouseDown = false;
    bool Maximized = false;
    bool Starting = false;
    int32_t DraggedCount = 0;
    SGLList<TTreeNode *> DraggedNodes;
    int32_t ClosingDatabase = 0;
    int32_t BuildingTree = 0;
    int32_t ImportingContacts = 0;
    int32_t TimerTicks = 0;  // reminder ticks handled so far
    bool ExitRequested = false;

    void CreateComponents();
    QFileDialog *NewFileDialog(const QString &name);
    QFileDialog *OpenDialogMade = nullptr;
    QFileDialog *SaveDialogMade = nullptr;
    void CreateActions();
    void CreateMenus();
    void ConnectHandlers();
    void ConnectTreeHandlers();
    void ConnectReminderHandlers();
    void ConnectWebCommands();
    void ConnectCommands(std::span<const std::pair<TAction *, void (TMainForm::*)(QObject *)>> commands);
    void DetachHandlers();
    void ReadVersionBlock();
    void ApplyPlacement();
    void LayoutControls();
    void FillLeadTimes();
    void BuildLanguageSubmenu();
    void ReadSetupLanguage();
    void TrimWorkingSet();
    void CreateFirstDatabase();
    void OpenActiveDatabase();
    // Closes the database for work and opens the active database again with
    // the pane switched back, on every way out.
    void WithDatabaseClosed(const std::function<void()> &work);
    // The same with the work under the wait window, and the user told how it
    // went.
    void WorkWithDatabaseClosed(const std::function<void()> &work, const QString &successText,
                                const QString &failureText);
    void AddRestoredDatabase(const QString &path);
    // Lets go of the open file when closing it failed, discarding what could
    // not be stored.
    void ReleaseDatabaseUnsaved();
    void ClearTreeAndList();
    void ClearFolderList();
    // The window's caption and the application title name the item shown.
    void ShowItemCaption(const QString &title);
    void DockPages();

    // Tree building.
    QTreeWidgetItem *PopulateTree();
    void AttachTreeRows(QTreeWidgetItem *root, QTreeWidgetItem *bin);
    void ApplyTreeOrder();

    // Pane switching.
    std::pair<TAction *, TAction *> KindCommands(int32_t kind) const;
    QList<TAction *> AddCommands() const;
    void SetRichTextMenusVisible(bool visible);
    void SetPageShown(QWidget *page, bool shown);
    void SetCommandsForSpecialNode(bool root, QTreeWidgetItem *node);
    void LoadPage(const TTreeNodeInfo &info);
    void PostPaneEdit();
    // The item whose rows the pane was last filled for, by ID.
    std::optional<int32_t> ShownItemID;
    bool PasswordGate(QTreeWidgetItem *node, const TTreeNodeInfo &info);
    bool LockedOnPath(QTreeWidgetItem *node);
    QTreeWidgetItem *ShutNodeOnPath(QTreeWidgetItem *node);
    void ShowShut(QTreeWidgetItem *node);
    void FillFolderList(QTreeWidgetItem *node);
    QTreeWidgetItem *NodeOfEntry(int32_t id);

    // Item commands.
    void InTransaction(const std::function<void()> &work);
    std::pair<int32_t, QTreeWidgetItem *> Placement(QTreeWidgetItem *selected) const;
    TTreeNodeInfo &AppendEntry(QTreeWidgetItem *node, int32_t id, int32_t ownerId, int32_t linkId, int32_t mode);
    QTreeWidgetItem *AddItemNode(int32_t mode, bool expandParent);
    void TakeInsertKey(TAction *command);
    void ForgetNodes(QTreeWidgetItem *node);
    bool InRecycleBin(QTreeWidgetItem *node) const;
    QTreeWidgetItem *NodeAfterDelete(const QList<QTreeWidgetItem *> &selection,
                                     const QList<QTreeWidgetItem *> &doomed) const;
    void MoveItem(QTreeWidgetItem *node, QTreeWidgetItem *target);

    // Imports.
    void ConnectImportHandlers();
    void ImportNoteFile(TNoteFileKind kind, const QString &filter, const QString &label);
    TFavoritesImport ImportFavoritesIntoTree(const QString &folder);
    void ShowSkippedFavorites(const TFavoritesImport &result);
    QStringList ExportFavoritesOutsideLocks(const QString &folder);
    void ShowLockedFavorites(const QStringList &leftOut);
    QTreeWidgetItem *AddImportedNode(QTreeWidgetItem *parent, int32_t id, int32_t ownerId, int32_t linkId, int32_t mode,
                                     int32_t flags, const QString &title);
    void PostPendingEdits();
    void LocateShownRows();
    void RegisterComponents();

    // Settings that could not be written at the last exit, told once.
    void ReportUnsavedSettings();
    void WritePlacement();
    QString UnsavedSettingsPath() const;

    bool Shown = false;
    bool FirstRun = false;  // no settings file at start
    bool Destroyed = false;
    QStringList ExitWriteFailures;
};

extern TMainForm *MainForm;

// The decimal text of a value, with a leading "-" when negative.
QString IntToText(int value);
