#include "app/Main.h"

#include "app/TrayComp.h"
#include "app/TreeView.h"
#include "editors/Contacts.h"
#include "platform/core/Exception.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/VersionInfo.h"
#include "platform/forms/Application.h"
#include "platform/forms/Dialogs.h"
#include "platform/ini/IniFile.h"
#include "platform/registry/Registry.h"
#include "platform/shell/Shell.h"
#include "platform/theme/ImageList.h"
#include "platform/theme/Theme.h"
#include "platform/theme/TreeFont.h"
#include "store/Datamodule.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStandardPaths>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>
#include <malloc.h>

TMainForm *MainForm = nullptr;
QString TMainForm::ProgramFolderOverride;

namespace {
const char HomepageUrl[] = "https://www.corvessa-software.example/tandrel/index.html";
constexpr int SplitterWidth = 3;
constexpr int ToolbarPanelHeight = 34;
const QString RunKey = QStringLiteral("\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");
const QString ProductKey = QStringLiteral("\\Software\\Corvessa Software\\Tandrel");

// One command of the action list.
struct ActionSpec {
    TAction *TMainForm::*Member;
    const char *Name;
    const char *Caption;
    const char *Hint;  // nullptr: none
    const char *Category;
    int Image;  // -1: none
    QKeySequence Shortcut;
};

// clang-format off
const ActionSpec ActionSpecs[] = {
    {&TMainForm::ExitAction, "ExitAction", "Exit", "Exit", "File", Img::Exit, {}},
    {&TMainForm::HelpAction, "HelpAction", "Contents", "Contents", "Help", Img::Help, {}},
    {&TMainForm::NotebookAction, "NotebookAction", "Notes", "Notes", "View", Img::Notes, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N)},
    {&TMainForm::ContactBookAction, "ContactBookAction", "Contacts", "Contacts", "View", Img::Contacts, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C)},
    {&TMainForm::OrganizerAction, "OrganizerAction", "Calendar", "Calendar", "View", Img::Calendar, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_O)},
    {&TMainForm::BookmarkManagerAction, "BookmarkManagerAction", "Favorites", "Favorites", "View", Img::Favorites, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F)},
    {&TMainForm::ViewAction, "ViewAction", "View", "View", "View", -1, {}},
    {&TMainForm::TrayNotebookAction, "TrayNotebookAction", "Notes", "Notes", "Tray", Img::Notes, {}},
    {&TMainForm::TrayContactBookAction, "TrayContactBookAction", "Contacts", "Contacts", "Tray", Img::Contacts, {}},
    {&TMainForm::TrayOrganizerAction, "TrayOrganizerAction", "Calendar", "Calendar", "Tray", Img::Calendar, {}},
    {&TMainForm::TrayBookmarkManagerAction, "TrayBookmarkManagerAction", "Favorites", "Favorites", "Tray", Img::Favorites, {}},
    {&TMainForm::ShowAlarmsAction, "ShowAlarmsAction", "&Today", "Today", "Tools", Img::Today, QKeySequence(Qt::CTRL | Qt::Key_T)},
    {&TMainForm::CardfileImportAction, "CardfileImportAction", "Cardfile", nullptr, "Import", Img::Import, {}},
    {&TMainForm::RenameTreeItemAction, "RenameTreeItemAction", "Rename", nullptr, "Tree", Img::Rename, {}},
    {&TMainForm::AutosortAction, "AutosortAction", "Autosort", "Autosort", "Tree", Img::Autosort, {}},
    {&TMainForm::CollapseAction, "CollapseAction", "Collapse All", "Collapse All", "Tree", Img::CollapseAll, {}},
    {&TMainForm::ExpandAction, "ExpandAction", "Expand All", "Expand All", "Tree", Img::ExpandAll, {}},
    {&TMainForm::AddGlobalAction, "AddGlobalAction", "Add", "Add", "Tree", 105, {}},
    {&TMainForm::AddFolderAction, "AddFolderAction", "Add Folder", "Add Folder", "Tree", Img::AddFolder, {}},
    {&TMainForm::AddAction, "AddAction", "Add Document", "Add Document", "Tree", 105, {}},
    {&TMainForm::AddNoteAction, "AddNoteAction", "Add Note", "Add Note", "Tree", Img::AddNote, QKeySequence(Qt::Key_Insert)},
    {&TMainForm::AddContactAction, "AddContactAction", "Add Contact", "Add Contact", "Tree", Img::AddContact, {}},
    {&TMainForm::AddBookmarkAction, "AddBookmarkAction", "Add Bookmark", "Add Bookmark", "Tree", Img::AddBookmark, {}},
    {&TMainForm::DeleteAction, "DeleteAction", "Delete", "Delete", "Tree", 110, {}},
    {&TMainForm::RenameAction, "RenameAction", "Rename", "Rename", "Tree", Img::Rename, QKeySequence(Qt::Key_F2)},
    {&TMainForm::MoveUpAction, "MoveUpAction", "Move Up", "Move Up", "Tree", Img::MoveUp, {}},
    {&TMainForm::MoveDownAction, "MoveDownAction", "Move Down", "Move Down", "Tree", Img::MoveDown, {}},
    {&TMainForm::EmptyRecycleBinAction, "EmptyRecycleBinAction", "Empty Recycle Bin", "Empty Recycle Bin", "Tree", Img::EmptyRecycleBin, {}},
    {&TMainForm::DatabaseManagerAction, "DatabaseManagerAction", "Database Manager", "Database Manager", "Database", 100, {}},
    {&TMainForm::NewDatabaseAction, "NewDatabaseAction", "New", "New", "Database", 100, {}},
    {&TMainForm::AddDatabaseAction, "AddDatabaseAction", "Add", "Add", "Database", 105, {}},
    {&TMainForm::DeleteDatabaseAction, "DeleteDatabaseAction", "Delete", "Delete", "Database", 110, {}},
    {&TMainForm::CompressAction, "CompressAction", "Compress", "Compress", "Database", 182, {}},
    {&TMainForm::BackupAction, "BackupAction", "Backup", "Backup", "Database", 181, {}},
    {&TMainForm::RestoreAction, "RestoreAction", "Restore", "Restore", "Database", 180, {}},
    {&TMainForm::BackAction, "BackAction", "Back", "Back", "IE", 1, QKeySequence(Qt::ALT | Qt::Key_Left)},
    {&TMainForm::ForwardAction, "ForwardAction", "Forward", "Forward", "IE", 2, QKeySequence(Qt::ALT | Qt::Key_Right)},
    {&TMainForm::StopAction, "StopAction", "Stop", "Stop", "IE", 3, QKeySequence(Qt::Key_Escape)},
    {&TMainForm::RefreshAction, "RefreshAction", "Refresh", "Refresh", "IE", 4, QKeySequence(Qt::CTRL | Qt::Key_R)},
    {&TMainForm::HomeAction, "HomeAction", "Home", "Home", "IE", 144, {}},
    {&TMainForm::ShellAction, "ShellAction", "IE", "External view", "IE", 145, {}},
    {&TMainForm::IESaveAction, "IESaveAction", "Save", "Save", "IE", 6, QKeySequence(Qt::CTRL | Qt::Key_S)},
    {&TMainForm::IEPrintAction, "IEPrintAction", "Print", "Print", "IE", 7, QKeySequence(Qt::CTRL | Qt::Key_P)},
    {&TMainForm::QuickPersonalPhoneAction, "QuickPersonalPhoneAction", "Personal Phone", "Personal Phone", "Quick", 152, {}},
    {&TMainForm::QuickPersonalMobileAction, "QuickPersonalMobileAction", "Personal Mobile", "Personal Mobile", "Quick", 153, {}},
    {&TMainForm::QuickPersonalEmailAction, "QuickPersonalEmailAction", "Personal E-mail", "Personal E-mail", "Quick", 154, {}},
    {&TMainForm::QuickPersonalWebAction, "QuickPersonalWebAction", "Personal Web", "Personal Web", "Quick", 155, {}},
    {&TMainForm::QuickBusinessPhoneAction, "QuickBusinessPhoneAction", "Business Phone", "Business Phone", "Quick", 152, {}},
    {&TMainForm::QuickBusinessMobileAction, "QuickBusinessMobileAction", "Business Mobile", "Business Mobile", "Quick", 153, {}},
    {&TMainForm::QuickBusinessEmailAction, "QuickBusinessEmailAction", "Business Email", "Business Email", "Quick", 154, {}},
    {&TMainForm::QuickBusinessWebAction, "QuickBusinessWebAction", "Business Web", "Business Web", "Quick", 155, {}},
    {&TMainForm::InsertDateAction, "InsertDateAction", "Date", nullptr, "Notebook", -1, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_D)},
    {&TMainForm::InsertTimeAction, "InsertTimeAction", "Time", nullptr, "Notebook", -1, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_T)},
    {&TMainForm::WordWebAction, "WordWebAction", "&WordWeb...", nullptr, "", -1, QKeySequence(Qt::CTRL | Qt::Key_F11)},
    {&TMainForm::CalcAction, "CalcAction", "Calculator", nullptr, "", 183, {}},
    {&TMainForm::ExplorerAction, "ExplorerAction", "Explore", nullptr, "", -1, {}},
    {&TMainForm::DialerAction, "DialerAction", "Phone Dialer", nullptr, "", -1, {}},
    {&TMainForm::CalendarAction, "CalendarAction", "Calendar", "Calendar", "Tools", Img::Calendar, {}},
    {&TMainForm::PropertiesAction, "PropertiesAction", "Document Properties", "Document Properties", "Tree", Img::Properties, {}},
    {&TMainForm::SetPasswordAction, "SetPasswordAction", "Set Password", "Set Password", "Tree", Img::SetPassword, {}},
    {&TMainForm::FindAction, "FindAction", "Search", "Find", "Tools", 120, QKeySequence(Qt::CTRL | Qt::Key_F)},
    {&TMainForm::ImportOutlookContactsAction, "ImportOutlookContactsAction", "Import Contacts from Comma Separated File",
     "Import Contacts from Comma Separated File", "Import", Img::Import, {}},
    {&TMainForm::TreePadImportAction, "TreePadImportAction", "Import Notes from TreePad File", "Import Notes from TreePad File",
     "Import", Img::Import, {}},
    {&TMainForm::KeyNoteImportAction, "KeyNoteImportAction", "Import Notes from KeyNote File", "Import Notes from KeyNote File",
     "Import", Img::Import, {}},
    {&TMainForm::ImportIEBookmarksAction, "ImportIEBookmarksAction", "Import Bookmarks from Internet Explorer",
     "Import Bookmarks from Internet Explorer", "Import", Img::Import, {}},
    {&TMainForm::ExportIEBookmarksAction, "ExportIEBookmarksAction", "Export Bookmarks into Internet Explorer",
     "Export Bookmarks into Internet Explorer", "Export", Img::Export, {}},
    {&TMainForm::SyncBookmarksAction, "SyncBookmarksAction", "Synchronize bookmarks with Internet Explorer",
     "Synchronize bookmarks with Internet Explorer", "Export", Img::Export, {}},
    {&TMainForm::OptionsAction, "OptionsAction", "Options...", "Options", "Tools", Img::Options, {}},
    {&TMainForm::TipOfTheDayAction, "TipOfTheDayAction", "&Tip of the Day", "Tip of the Day", "Help", Img::TipOfTheDay, {}},
    {&TMainForm::AboutAction, "AboutAction", "About...", "About", "Help", 122, {}},
};
// clang-format on
static_assert(std::size(ActionSpecs) == 70, "the main window has seventy commands");

// Commands whose handlers arrive with later units: present, disabled.
TAction *TMainForm::*const PendingActions[] = {
    &TMainForm::DatabaseManagerAction,
    &TMainForm::NewDatabaseAction,
    &TMainForm::AddDatabaseAction,
    &TMainForm::DeleteDatabaseAction,
    &TMainForm::CompressAction,
    &TMainForm::BackupAction,
    &TMainForm::RestoreAction,
    &TMainForm::BackAction,
    &TMainForm::ForwardAction,
    &TMainForm::StopAction,
    &TMainForm::RefreshAction,
    &TMainForm::HomeAction,
    &TMainForm::ShellAction,
    &TMainForm::IESaveAction,
    &TMainForm::IEPrintAction,
    &TMainForm::QuickPersonalPhoneAction,
    &TMainForm::QuickPersonalMobileAction,
    &TMainForm::QuickPersonalEmailAction,
    &TMainForm::QuickPersonalWebAction,
    &TMainForm::QuickBusinessPhoneAction,
    &TMainForm::QuickBusinessMobileAction,
    &TMainForm::QuickBusinessEmailAction,
    &TMainForm::QuickBusinessWebAction,
    &TMainForm::InsertDateAction,
    &TMainForm::InsertTimeAction,
    &TMainForm::WordWebAction,
    &TMainForm::CalcAction,
    &TMainForm::ExplorerAction,
    &TMainForm::DialerAction,
    &TMainForm::CalendarAction,
    &TMainForm::PropertiesAction,
    &TMainForm::SetPasswordAction,
    &TMainForm::FindAction,
    &TMainForm::ImportOutlookContactsAction,
    &TMainForm::TreePadImportAction,
    &TMainForm::KeyNoteImportAction,
    &TMainForm::ImportIEBookmarksAction,
    &TMainForm::ExportIEBookmarksAction,
    &TMainForm::SyncBookmarksAction,
    &TMainForm::OptionsAction,
    &TMainForm::TipOfTheDayAction,
    &TMainForm::AboutAction,
};

QString programFolder()
{
    if (!TMainForm::ProgramFolderOverride.isEmpty())
        return TMainForm::ProgramFolderOverride;
    // Next to the binary in the build tree; share/tandrel when installed.
    const QString binDir = QCoreApplication::applicationDirPath();
    const QString installed = QDir::cleanPath(binDir + QStringLiteral("/../share/tandrel"));
    if (!QDir(binDir + QStringLiteral("/Languages")).exists() && QDir(installed).exists())
        return installed + QLatin1Char('/');
    return binDir + QLatin1Char('/');
}

QAction *addSeparator(QWidget *menu)
{
    auto *separator = new QAction(menu);
    separator->setSeparator(true);
    menu->addAction(separator);
    return separator;
}
}  // namespace

void TMainForm::EnableCommand(TAction *action, bool enabled)
{
    action->setEnabled(enabled && action->Handled);
}

QString IntToText(int value)
{
    return QString::number(value);
}

TMainForm::TMainForm(QWidget *parent) : QMainWindow(parent)
{
    MainForm = this;
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Quillmate"));
    CreateComponents();
    CreateActions();
    CreateMenus();
    ConnectHandlers();
    RegisterComponents();
    Guarded([this] { FormCreate(); })();
}

TMainForm::~TMainForm()
{
    if (!Destroyed)
        Guarded([this] { FormDestroy(); })();
    UnregisterTranslatableWindow(this);
    if (MainForm == this)
        MainForm = nullptr;
}

void TMainForm::CreateComponents()
{
    ActionList = new QObject(this);
    ActionList->setObjectName(QStringLiteral("ActionList"));

    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    setMenuBar(MainMenu);
    MainMenuDock = MainMenu;

    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setHandleWidth(SplitterWidth);
    Splitter->setChildrenCollapsible(true);
    setCentralWidget(Splitter);

    TreeViewPane = new QWidget(Splitter);
    auto *paneLayout = new QVBoxLayout(TreeViewPane);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    paneLayout->setSpacing(1);

    TreeViewToolbarPanel = new QWidget(TreeViewPane);
    TreeViewToolbarPanel->setObjectName(QStringLiteral("TreeViewToolbarPanel"));
    TreeViewToolbarPanel->setFixedHeight(ToolbarPanelHeight);
    auto *panelLayout = new QHBoxLayout(TreeViewToolbarPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    TreeViewToolbarDock = TreeViewToolbarPanel;
    TreeViewToolbar = new QToolBar(TreeViewToolbarPanel);
    TreeViewToolbar->setObjectName(QStringLiteral("TreeViewToolbar"));
    TreeViewToolbar->setIconSize(QSize(24, 24));
    TreeViewToolbar->setMovable(false);
    TreeViewToolbar->setFloatable(false);
    TreeViewToolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    panelLayout->addWidget(TreeViewToolbar);
    paneLayout->addWidget(TreeViewToolbarPanel);

    TreeView = new TTreeView(TreeViewPane);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->SetEditMaxLength(255);
    TreeView->KeepTopLevelOrder = true;
    TreeView->setContextMenuPolicy(Qt::CustomContextMenu);
    TreeView->setAccessibleName(QStringLiteral("Items"));
    paneLayout->addWidget(TreeView);

    DockPanel = new QWidget(Splitter);
    DockPanel->setObjectName(QStringLiteral("DockPanel"));
    auto *dockLayout = new QVBoxLayout(DockPanel);
    dockLayout->setContentsMargins(0, 0, 0, 0);
    ListView = new QTreeWidget(DockPanel);
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setHeaderHidden(true);
    ListView->setRootIsDecorated(false);
    ListView->setColumnCount(1);
    ListView->setColumnWidth(0, 300);
    ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView->setAccessibleName(QStringLiteral("Folder contents"));
    dockLayout->addWidget(ListView);

    Splitter->addWidget(TreeViewPane);
    Splitter->addWidget(DockPanel);
    Splitter->setStretchFactor(0, 0);
    Splitter->setStretchFactor(1, 1);

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    TrayPopupMenu = new QMenu(this);
    TrayPopupMenu->setObjectName(QStringLiteral("TrayPopupMenu"));

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(1);

    for (QFileDialog **dialog : {&OpenDialog, &SaveDialog}) {
        *dialog = new QFileDialog(this);
        (*dialog)->setDefaultSuffix(QStringLiteral("zip"));
        (*dialog)->setNameFilter(QStringLiteral("ZIP archives (*.zip)"));
    }
    OpenDialog->setObjectName(QStringLiteral("OpenDialog"));
    OpenDialog->setFileMode(QFileDialog::ExistingFile);
    SaveDialog->setObjectName(QStringLiteral("SaveDialog"));
    SaveDialog->setAcceptMode(QFileDialog::AcceptSave);

    const QString iconDir = programFolder() + QStringLiteral("icons/");
    ImageList = std::make_unique<TImageList>(iconDir, 16);
    ToolbarImageList = std::make_unique<TImageList>(iconDir, 24);
    TrayImageList = std::make_unique<TImageList>(TImageList::Tray(iconDir));
    setWindowIcon(TImageList::ProgramIcon(iconDir));

    TrayComp = new TTrayComp(this);
    TrayComp->setObjectName(QStringLiteral("TrayComp"));
    TrayComp->SetMainWindow(this);
    TrayComp->SetPopupMenu(TrayPopupMenu);
    TrayComp->SetRestoreOn(arLeftClickUp);
    TrayComp->SetPopupMenuOn(arRightClick);
    TrayComp->SetIcons(TrayImageList.get());
    TrayComp->SetIconIndex(Img::TrayProgram);
    TrayComp->SetHint(QStringLiteral("Quillmate"));
    TrayComp->SetVisible(true);
}

void TMainForm::CreateActions()
{
    for (const ActionSpec &spec : ActionSpecs) {
        auto *action = new TAction(QString::fromLatin1(spec.Name), QString::fromUtf8(spec.Caption), ActionList);
        if (spec.Hint)
            action->setToolTip(QString::fromUtf8(spec.Hint));
        action->Category = QString::fromLatin1(spec.Category);
        action->ImageIndex = spec.Image;
        if (spec.Image >= 0)
            action->setIcon(ImageList->Icon(spec.Image));
        if (!spec.Shortcut.isEmpty()) {
            action->setShortcut(spec.Shortcut);
            action->setShortcutContext(Qt::WindowShortcut);
        }
        addAction(action);  // the window owns the shortcut, whatever the menus show
        this->*spec.Member = action;
    }
    AutosortAction->setCheckable(true);
    // The view commands run nothing; the pane switch sets their check marks.
    for (TAction *TMainForm::*member :
         {&TMainForm::NotebookAction, &TMainForm::ContactBookAction, &TMainForm::OrganizerAction,
          &TMainForm::BookmarkManagerAction, &TMainForm::TrayNotebookAction, &TMainForm::TrayContactBookAction,
          &TMainForm::TrayOrganizerAction, &TMainForm::TrayBookmarkManagerAction})
        (this->*member)->setCheckable(true);
    for (TAction *TMainForm::*member : PendingActions) {
        (this->*member)->Handled = false;
        (this->*member)->setEnabled(false);
    }
}

void TMainForm::CreateMenus()
{
    auto item = [this](const QString &name, QAction *command, QWidget *menu) {
        auto *menuItem = new TMenuItem(name, command, menu);
        menu->addAction(menuItem);
        return menuItem;
    };
    auto submenu = [](const QString &name, const QString &caption, QWidget *parent) {
        auto *menu = new TSubmenuItem(name, caption, parent);
        if (auto *owner = qobject_cast<QMenu *>(parent))
            owner->addMenu(menu);
        else if (auto *bar = qobject_cast<QMenuBar *>(parent))
            bar->addMenu(menu);
        return menu;
    };

    // File
    FileMenuItem = submenu(QStringLiteral("FileMenuItem"), tr("&File"), MainMenu);
    item(QStringLiteral("DatabaseManagerMenuItem"), DatabaseManagerAction, FileMenuItem);
    addSeparator(FileMenuItem);
    RichTextExportMenuItem =
        new TMenuItem(QStringLiteral("RichTextExportMenuItem"), QStringLiteral("Export"), FileMenuItem);
    RichTextExportMenuItem->setEnabled(false);
    RichTextExportMenuItem->setVisible(false);
    FileMenuItem->addAction(RichTextExportMenuItem);
    RichTextExportSeparator = addSeparator(FileMenuItem);
    RichTextExportSeparator->setVisible(false);
    ImportSubmenuItem = submenu(QStringLiteral("ImportSubmenuItem"), QStringLiteral("Import"), FileMenuItem);
    ImportNotesSubmenuItem =
        submenu(QStringLiteral("ImportNotesSubmenuItem"), QStringLiteral("Notes"), ImportSubmenuItem);
    TreePadMenuItem2 = item(QStringLiteral("TreePadMenuItem2"), TreePadImportAction, ImportNotesSubmenuItem);
    KeyNoteMenuItem2 = item(QStringLiteral("KeyNoteMenuItem2"), KeyNoteImportAction, ImportNotesSubmenuItem);
    ImportContactsSubmenuItem =
        submenu(QStringLiteral("ImportContactsSubmenuItem"), QStringLiteral("Contacts"), ImportSubmenuItem);
    item(QStringLiteral("ImportContactsMenuItem"), ImportOutlookContactsAction, ImportContactsSubmenuItem)
        ->SetCaption(QStringLiteral("Import Contacts from *.csv File"));
    ImportBookmarksSubmenuItem =
        submenu(QStringLiteral("ImportBookmarksSubmenuItem"), QStringLiteral("Bookmarks"), ImportSubmenuItem);
    TBXItem7 = item(QStringLiteral("TBXItem7"), ImportIEBookmarksAction, ImportBookmarksSubmenuItem);
    Separator2 = addSeparator(FileMenuItem);
    Separator2->setObjectName(QStringLiteral("Separator2"));
    ExportSubmenuItem = submenu(QStringLiteral("ExportSubmenuItem"), QStringLiteral("Export"), FileMenuItem);
    ExportNotesSubmenuItem =
        submenu(QStringLiteral("ExportNotesSubmenuItem"), QStringLiteral("Notes"), ExportSubmenuItem);
    ExportContactsSubmenuItem =
        submenu(QStringLiteral("ExportContactsSubmenuItem"), QStringLiteral("Contacts"), ExportSubmenuItem);
    for (TSubmenuItem *empty : {ExportNotesSubmenuItem, ExportContactsSubmenuItem}) {
        empty->menuAction()->setEnabled(false);
        empty->SetItemVisible(false);
    }
    ExportBookmarksSubmenuItem =
        submenu(QStringLiteral("ExportBookmarksSubmenuItem"), QStringLiteral("Bookmarks"), ExportSubmenuItem);
    ExportBookmarksMenuItem =
        item(QStringLiteral("ExportBookmarksMenuItem"), ExportIEBookmarksAction, ExportBookmarksSubmenuItem);
    addSeparator(FileMenuItem);
    item(QStringLiteral("CompressMenuItem"), CompressAction, FileMenuItem);
    item(QStringLiteral("BackupMenuItem"), BackupAction, FileMenuItem);
    item(QStringLiteral("RestoreMenuItem"), RestoreAction, FileMenuItem);
    addSeparator(FileMenuItem);
    item(QStringLiteral("ExitMenuItem"), ExitAction, FileMenuItem);

    // Tree
    TreeMenuItem = submenu(QStringLiteral("TreeMenuItem"), tr("&Tree"), MainMenu);
    item(QStringLiteral("AddFolderMenuItem"), AddFolderAction, TreeMenuItem);
    TBXItem18 = item(QStringLiteral("TBXItem18"), AddNoteAction, TreeMenuItem);
    item(QStringLiteral("AddContactMenuItem"), AddContactAction, TreeMenuItem);
    TBXItem16 = item(QStringLiteral("TBXItem16"), AddBookmarkAction, TreeMenuItem);
    AddMenuItem2 = item(QStringLiteral("AddMenuItem2"), AddAction, TreeMenuItem);
    AddSubfolder3 = new TMenuItem(QStringLiteral("AddSubfolder3"), QStringLiteral("Add Subfolder"), TreeMenuItem);
    AddChildMenuItem2 = new TMenuItem(QStringLiteral("AddChildMenuItem2"), QStringLiteral("Add Subitem"), TreeMenuItem);
    for (TMenuItem *hidden : {AddMenuItem2, AddSubfolder3, AddChildMenuItem2}) {
        hidden->setVisible(false);
        TreeMenuItem->addAction(hidden);
    }
    item(QStringLiteral("DeleteMenuItem"), DeleteAction, TreeMenuItem);
    item(QStringLiteral("RenameMenuItem"), RenameAction, TreeMenuItem);
    addSeparator(TreeMenuItem);
    item(QStringLiteral("CollapseMenuItem"), CollapseAction, TreeMenuItem);
    item(QStringLiteral("ExpandMenuItem"), ExpandAction, TreeMenuItem);
    item(QStringLiteral("AutosortMenuItem"), AutosortAction, TreeMenuItem);
    TreeMoveSeparator = addSeparator(TreeMenuItem);
    TreeMoveSeparator->setVisible(false);
    item(QStringLiteral("MoveUpMenuItem"), MoveUpAction, TreeMenuItem);
    item(QStringLiteral("MoveDownMenuItem"), MoveDownAction, TreeMenuItem);
    addSeparator(TreeMenuItem);
    item(QStringLiteral("SetPasswordMenuItem"), SetPasswordAction, TreeMenuItem);
    addSeparator(TreeMenuItem);
    item(QStringLiteral("PropertiesMenuItem"), PropertiesAction, TreeMenuItem);
    item(QStringLiteral("EmptyRecycleBinMenuItem"), EmptyRecycleBinAction, TreeMenuItem);

    // The note page's menus: hidden, their commands live on through shortcuts.
    EditMenuItem2 = submenu(QStringLiteral("EditMenuItem2"), tr("&Edit"), MainMenu);
    WordWeb1 = item(QStringLiteral("WordWeb1"), WordWebAction, EditMenuItem2);
    ViewMenuItem2 = submenu(QStringLiteral("ViewMenuItem2"), tr("&View"), MainMenu);
    for (TAction *command : {NotebookAction, ContactBookAction, OrganizerAction, BookmarkManagerAction})
        item(command->objectName() + QStringLiteral("MenuItem"), command, ViewMenuItem2);
    FontMenuItem2 = submenu(QStringLiteral("FontMenuItem2"), tr("F&ont"), MainMenu);
    ParagraphMenuItem = submenu(QStringLiteral("ParagraphMenuItem"), tr("&Paragraph"), MainMenu);
    FormatMenuItem = submenu(QStringLiteral("FormatMenuItem"), tr("F&ormat"), MainMenu);
    Insert1 = submenu(QStringLiteral("Insert1"), tr("&Insert"), MainMenu);
    InsertDateMenuItem = item(QStringLiteral("InsertDateMenuItem"), InsertDateAction, Insert1);
    InsertTimeMenuItem = item(QStringLiteral("InsertTimeMenuItem"), InsertTimeAction, Insert1);
    Table1 = submenu(QStringLiteral("Table1"), tr("T&able"), MainMenu);
    for (TSubmenuItem *menu :
         {EditMenuItem2, ViewMenuItem2, FontMenuItem2, ParagraphMenuItem, FormatMenuItem, Insert1, Table1})
        menu->SetItemVisible(false);

    // Tools
    ToolsMenuItem = submenu(QStringLiteral("ToolsMenuItem"), tr("T&ools"), MainMenu);
    item(QStringLiteral("CalendarMenuItem"), CalendarAction, ToolsMenuItem);
    addSeparator(ToolsMenuItem);
    TBXItem1 = item(QStringLiteral("TBXItem1"), CalcAction, ToolsMenuItem);
    TBXItem2 = item(QStringLiteral("TBXItem2"), ExplorerAction, ToolsMenuItem);
    TBXItem3 = item(QStringLiteral("TBXItem3"), DialerAction, ToolsMenuItem);
    ToolsDialerSeparator = addSeparator(ToolsMenuItem);
    ShowAlarmsMenuItem = item(QStringLiteral("ShowAlarmsMenuItem"), ShowAlarmsAction, ToolsMenuItem);
    for (QAction *hidden :
         std::initializer_list<QAction *>{TBXItem1, TBXItem2, TBXItem3, ToolsDialerSeparator, ShowAlarmsMenuItem})
        hidden->setVisible(false);
    FindMenuItem2 = item(QStringLiteral("FindMenuItem2"), FindAction, ToolsMenuItem);
    addSeparator(ToolsMenuItem);
    item(QStringLiteral("OptionsMenuItem"), OptionsAction, ToolsMenuItem);
    addSeparator(ToolsMenuItem);
    LanguageSubmenuItem = submenu(QStringLiteral("LanguageSubmenuItem"), QStringLiteral("Language"), ToolsMenuItem);

    // Help
    HelpMenuItem = submenu(QStringLiteral("HelpMenuItem"), tr("&Help"), MainMenu);
    item(QStringLiteral("HelpMenuItem1"), HelpAction, HelpMenuItem);
    HomepageMenuItem2 =
        new TMenuItem(QStringLiteral("HomepageMenuItem2"), QStringLiteral("Visit Hompage"), HelpMenuItem);
    HelpMenuItem->addAction(HomepageMenuItem2);
    item(QStringLiteral("TipOfTheDayMenuItem"), TipOfTheDayAction, HelpMenuItem);
    addSeparator(HelpMenuItem);
    item(QStringLiteral("AboutMenuItem"), AboutAction, HelpMenuItem);

    // Tree toolbar
    item(QStringLiteral("AddFolderItem"), AddFolderAction, TreeViewToolbar);
    AddNoteItem = item(QStringLiteral("AddNoteItem"), AddNoteAction, TreeViewToolbar);
    item(QStringLiteral("AddContactItem"), AddContactAction, TreeViewToolbar);
    AddBookmarkItem = item(QStringLiteral("AddBookmarkItem"), AddBookmarkAction, TreeViewToolbar);
    addSeparator(TreeViewToolbar);
    item(QStringLiteral("DeleteItem"), DeleteAction, TreeViewToolbar);
    addSeparator(TreeViewToolbar);
    item(QStringLiteral("CalendarItem"), CalendarAction, TreeViewToolbar);
    addSeparator(TreeViewToolbar);
    item(QStringLiteral("FindItem"), FindAction, TreeViewToolbar);
    for (QAction *toolItem : TreeViewToolbar->actions())
        if (auto *menuItem = qobject_cast<TMenuItem *>(toolItem); menuItem && menuItem->Command())
            menuItem->setIcon(ToolbarImageList->Icon(static_cast<TAction *>(menuItem->Command())->ImageIndex));

    // Tree pop-up menu
    for (TAction *command :
         {AddFolderAction, AddNoteAction, AddContactAction, AddBookmarkAction, DeleteAction, RenameAction})
        item(QStringLiteral("Popup") + command->objectName(), command, PopupMenu);
    addSeparator(PopupMenu);
    for (TAction *command : {CollapseAction, ExpandAction, AutosortAction})
        item(QStringLiteral("Popup") + command->objectName(), command, PopupMenu);
    PopupMoveSeparator = addSeparator(PopupMenu);
    PopupMoveUpItem = item(QStringLiteral("PopupMoveUpItem"), MoveUpAction, PopupMenu);
    PopupMoveDownItem = item(QStringLiteral("PopupMoveDownItem"), MoveDownAction, PopupMenu);
    for (QAction *hidden : std::initializer_list<QAction *>{PopupMoveSeparator, PopupMoveUpItem, PopupMoveDownItem})
        hidden->setVisible(false);
    addSeparator(PopupMenu);
    item(QStringLiteral("PopupSetPasswordItem"), SetPasswordAction, PopupMenu);
    addSeparator(PopupMenu);
    item(QStringLiteral("PopupPropertiesItem"), PropertiesAction, PopupMenu);
    item(QStringLiteral("PopupEmptyRecycleBinItem"), EmptyRecycleBinAction, PopupMenu);

    // Tray menu
    TrayDatabaseManagerItem = item(QStringLiteral("TrayDatabaseManagerItem"), DatabaseManagerAction, TrayPopupMenu);
    TraySeparator = addSeparator(TrayPopupMenu);
    TrayDatabaseManagerItem->setVisible(false);
    TraySeparator->setVisible(false);
    item(QStringLiteral("TrayExitItem"), ExitAction, TrayPopupMenu);
}

void TMainForm::ConnectHandlers()
{
    connect(ExitAction, &QAction::triggered, this, Guarded([this] { ExitActionExecute(ExitAction); }));
    connect(HelpAction, &QAction::triggered, this, Guarded([this] { HelpActionExecute(HelpAction); }));
    connect(HomepageMenuItem2, &QAction::triggered, this,
            Guarded([this] { HomepageMenuItem2Click(HomepageMenuItem2); }));
    connect(Splitter, &QSplitter::splitterMoved, this, Guarded([this](int, int) { SplitterMoved(); }));
    connect(TrayPopupMenu, &QMenu::aboutToShow, this, Guarded([this] { TrayPopupMenuPopup(TrayPopupMenu); }));
    connect(TreeView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu->popup(TreeView->viewport()->mapToGlobal(pos)); });
    ConnectTreeHandlers();
    TrayComp->OnMinimize = [this](QObject *sender) { Guarded([&] { TrayCompMinimize(sender); })(); };
    TrayComp->OnRestore = [this](QObject *sender) { Guarded([&] { TrayCompRestore(sender); })(); };
    if (auto *application = qobject_cast<TApplication *>(QCoreApplication::instance()))
        application->SetEndSessionHandler([this] { WMQueryEndSession(); });
}

void TMainForm::ConnectTreeHandlers()
{
    const std::pair<TAction *, void (TMainForm::*)(QObject *)> commands[] = {
        {AutosortAction, &TMainForm::AutosortActionExecute},
        {CollapseAction, &TMainForm::CollapseActionExecute},
        {ExpandAction, &TMainForm::ExpandActionExecute},
        {AddGlobalAction, &TMainForm::AddGlobalActionExecute},
        {AddFolderAction, &TMainForm::AddFolderActionExecute},
        {AddAction, &TMainForm::AddActionExecute},
        {AddNoteAction, &TMainForm::AddNoteActionExecute},
        {AddContactAction, &TMainForm::AddContactActionExecute},
        {AddBookmarkAction, &TMainForm::AddBookmarkActionExecute},
        {DeleteAction, &TMainForm::DeleteActionExecute},
        {RenameAction, &TMainForm::RenameActionExecute},
        {MoveUpAction, &TMainForm::MoveUpActionExecute},
        {MoveDownAction, &TMainForm::MoveDownActionExecute},
        {EmptyRecycleBinAction, &TMainForm::EmptyRecycleBinActionExecute},
    };
    for (const auto &[action, handler] : commands)
        connect(action, &QAction::triggered, this,
                Guarded([this, action = action, handler = handler] { (this->*handler)(action); }));

    TreeView->SetImages(ImageList.get());
    connect(TreeView, &TTreeView::Change, this,
            Guarded([this](QTreeWidgetItem *node) { TreeViewChange(TreeView, node); }));
    connect(TreeView, &TTreeView::FocusChanged, this,
            [this](bool hasFocus) { hasFocus ? TreeViewEnter() : TreeViewExit(); });
    connect(TreeView, &TTreeView::MouseDown, this,
            Guarded([this](Qt::MouseButton button, Qt::KeyboardModifiers, const QPoint &position) {
                TreeViewMouseDown(button, position);
            }));
    TreeView->OnEditing = [this](QTreeWidgetItem *node) { return TreeViewEditing(node); };
    TreeView->OnEdited = [this](QTreeWidgetItem *node, QString &text) { TreeViewEdited(node, text); };
    TreeView->OnExpanding = [this](QTreeWidgetItem *node) { return TreeViewExpanding(node); };
    TreeView->OnStartDrag = [this] { TreeViewStartDrag(); };
    TreeView->OnDragOver = [this](QTreeWidgetItem *target, QDropEvent *) { return TreeViewDragOver(target); };
    TreeView->OnDragDrop = [this](QTreeWidgetItem *target) { TreeViewDragDrop(target); };
    connect(ListView, &QTreeWidget::itemDoubleClicked, this, Guarded([this] { ListViewDblClick(ListView); }));
}

void TMainForm::RegisterComponents()
{
    // Menu and toolbar items: a language file sets caption and hint alike.
    for (TMenuItem *menuItem : findChildren<TMenuItem *>())
        Components.Register(menuItem->objectName(), QStringLiteral("TTBXItem"), [menuItem](const QString &text) {
            menuItem->SetCaption(text);
            menuItem->setToolTip(text);
        });
    for (TSubmenuItem *menu : findChildren<TSubmenuItem *>())
        Components.Register(menu->objectName(), QStringLiteral("TTBXSubmenuItem"), [menu](const QString &text) {
            menu->setTitle(text);
            menu->menuAction()->setToolTip(text);
        });
    RegisterTranslatableWindow(QStringLiteral("MainForm"), this, &Components);
}

// ---- creation ----

void TMainForm::FormCreate()
{
    Starting = true;
    Company = QStringLiteral("Corvessa Software");
    ProductTitle = QStringLiteral("Tandrel");
    TrayComp->SetHint(ProductTitle);
    TApplication::SetTitle(ProductTitle);
    ExitRequested = false;
    TimerTicks = 0;
    ClosingDatabase = 0;
    DatabaseOpen = false;
    ReadVersionBlock();
    FormatSettings().LongTimeFormat = FormatSettings().ShortTimeFormat;

    SettingsDir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/') + Company +
                  QLatin1Char('/') + ProductTitle + QLatin1Char('/');
    // The settings folder is ours to make: without it no setting could be kept.
    QDir().mkpath(SettingsDir);
    Registry = std::make_unique<TRegistry>(SettingsDir);
    CurrentPage = nullptr;
    CurrentTable = nullptr;
    LocateOptions = 0;
    ExeDir = programFolder();
    IniPath = SettingsDir + QStringLiteral("Tandrel.ini");
    FirstRun = !QFileInfo::exists(IniPath);
    IniFile = std::make_unique<TIniFile>(IniPath);

    LanguageFileMask = ExeDir + QStringLiteral("Languages/*.lng");
    Language = IniFile->ReadString(QStringLiteral("General"), QStringLiteral("Language"), QString());
    HelpFile = ExeDir + QStringLiteral("Help.html");
    Autosort = IniFile->ReadBool(QStringLiteral("General"), QStringLiteral("Autosort"), true);
    AutosortAction->setChecked(Autosort);
    ReadOptions();
    TrayComp->SetHide(MinimizeToTray);
    SetDefaultMessageTexts();
    ApplyPlacement();
    LayoutControls();
    ReadTreeFont();
    Theme = IniFile->ReadString(QStringLiteral("General"), QStringLiteral("Theme"), QStringLiteral("Default"));
    ApplyTheme(Theme);
    FillLeadTimes();
    for (int kind = 1; kind <= 5; ++kind)
        KindImages[kind] = 200 + kind;
    BuildLanguageSubmenu();
    if (Maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    // Qt paints every widget double-buffered already.
}

void TMainForm::ReadVersionBlock()
{
    const VersionInfo info = ProgramVersionInfo();
    VersionText = info.VersionText;
    BuildText = info.BuildText;
    LegalCopyright = info.LegalCopyright;
}

void TMainForm::ReadOptions()
{
    const QString options = QStringLiteral("Options");
    StartupWithWindows = IniFile->ReadBool(options, QStringLiteral("StartupWithWindows"), false);
    RunMinimized = IniFile->ReadBool(options, QStringLiteral("RunMinimized"), false);
    XMinimize = IniFile->ReadBool(options, QStringLiteral("XMinimize"), false);
    MinimizeToTray = IniFile->ReadBool(options, QStringLiteral("MinimizeToTray"), true);
    ShowActualAlarmsOnStartup = IniFile->ReadBool(options, QStringLiteral("ShowActualAlarmsOnStartup"), true);
    SoundFile = IniFile->ReadString(options, QStringLiteral("SoundFile"), QStringLiteral("ding.wav"));
    PlaySoundOnAlarm = IniFile->ReadBool(options, QStringLiteral("PlaySoundOnAlarm"), true);
    ShowTipsOnStartup = IniFile->ReadBool(options, QStringLiteral("ShowTipsOnStartup"), true);
    ShowThisMessage = IniFile->ReadBool(options, QStringLiteral("ShowThisMessage"), false);
    RemindBirthday = IniFile->ReadInteger(options, QStringLiteral("RemindBirthday"), 2);
    DatabaseKey = IniFile->ReadString(options, QStringLiteral("DatabaseKey"), QStringLiteral("Tandrel"));
}

void TMainForm::SetDefaultMessageTexts()
{
    NotesString = QStringLiteral("Notes");
    ContactsString = QStringLiteral("Contacts");
    AlarmsString = QStringLiteral("Calendar");
    LinksString = QStringLiteral("Bookmarks");
    ErrorString = QStringLiteral("Error");
    WarningString = QStringLiteral("Warning");
    InformationString = QStringLiteral("Information");
    QuestionString = QStringLiteral("Question");
    VersionString = QStringLiteral("Version");
    BuildString = QStringLiteral("Build");
    CopyrightString = QStringLiteral("Copyright");
    ItemAbsentString = QStringLiteral("Bad item!");
    RecordAbsentString = QStringLiteral("Bad record!");
    DeleteQueryString = QStringLiteral("Delete selected node?");
    NoAlarmsString = QStringLiteral("There are no alarms.");
    TrashString = QStringLiteral("Recycle Bin");
    SearchingString = QStringLiteral("Searching...");
    FoundString = QStringLiteral(" items.");
    CloseString = QStringLiteral("Close");
    StringNotFoundString = QStringLiteral("Cannot find string.");
    ActualAlarmsString = QStringLiteral("Alarms");
    FromString = QStringLiteral("from");
    FileExistsString = QStringLiteral("File already exists. Overwrite?");
    DateOfCreationString = QStringLiteral("Date of creation");
    NumberOfDocumentsString = QStringLiteral("Number of documents");
    AccessDeniedString = QStringLiteral("Access denied");
    SuccessBackupString = QStringLiteral("The backup is complete.");
    SuccessRestoreString = QStringLiteral("The restore is complete.");
    SuccessCompressString = QStringLiteral("Database was compressed.");
    TodayString = QStringLiteral("Today");
    RecycleBinString = QStringLiteral("Recycle Bin");
    BackupFailedString = QStringLiteral("Cannot backup database!");
    RestoreFailedString = QStringLiteral("Cannot restore database!");
    SaveFailedString = QStringLiteral("Cannot save file!");
    FindFailedString = QStringLiteral("Cannot find string!");
    BadFormatString = QStringLiteral("Bad format!");
    TreePadImportString = QStringLiteral("Import of TreePad file...");
    KeyNoteImportString = QStringLiteral("Import of KeyNote file...");
}

void TMainForm::ApplyPlacement()
{
    const QString section = QStringLiteral("MainForm");
    QRect frame(IniFile->ReadInteger(section, QStringLiteral("Left"), 10),
                IniFile->ReadInteger(section, QStringLiteral("Top"), 10),
                IniFile->ReadInteger(section, QStringLiteral("Width"), 600),
                IniFile->ReadInteger(section, QStringLiteral("Height"), 450));
    Maximized = IniFile->ReadBool(section, QStringLiteral("Maximized"), false);
    // A placement that no screen shows any more (a monitor unplugged, a
    // hand-edited file) would leave the window unreachable: use the defaults.
    bool onScreen = false;
    for (const QScreen *screen : QGuiApplication::screens())
        onScreen = onScreen || screen->availableGeometry().intersects(frame);
    if (!onScreen || frame.width() < 100 || frame.height() < 100)
        frame = QRect(10, 10, 600, 450);
    move(frame.topLeft());
    resize(frame.size());
}

void TMainForm::LayoutControls()
{
    const int clientWidth = width();
    const int treeWidth =
        IniFile->ReadInteger(QStringLiteral("MainForm"), QStringLiteral("TreeViewWidth"), clientWidth - SplitterWidth);
    Splitter->setSizes({treeWidth, std::max(0, clientWidth - treeWidth - SplitterWidth)});
}

void TMainForm::ReadTreeFont()
{
    TTreeFont font;
    const QString options = QStringLiteral("Options");
    font.Charset = IniFile->ReadInteger(options, QStringLiteral("TreeFontCharset"), font.Charset) & 0xFF;
    font.Color = IniFile->ReadInteger(options, QStringLiteral("TreeFontColor"), font.Color);
    font.Height = IniFile->ReadInteger(options, QStringLiteral("TreeFontHeight"), font.Height);
    font.Name = IniFile->ReadString(options, QStringLiteral("TreeFontName"), font.Name);
    font.Pitch = IniFile->ReadInteger(options, QStringLiteral("TreeFontPitch"), font.Pitch);
    font.Size = IniFile->ReadInteger(options, QStringLiteral("TreeFontSize"), font.Size);
    font.Bold = IniFile->ReadBool(options, QStringLiteral("TreeFontStylefsBold"), font.Bold);
    font.Italic = IniFile->ReadBool(options, QStringLiteral("TreeFontStylefsItalic"), font.Italic);
    font.Underline = IniFile->ReadBool(options, QStringLiteral("TreeFontStylefsUnderline"), font.Underline);
    font.StrikeOut = IniFile->ReadBool(options, QStringLiteral("TreeFontStylefsStrikeOut"), font.StrikeOut);
    TreeFont = font;
    TreeBackgroundColor = IniFile->ReadInteger(options, QStringLiteral("TreeBackgroundColor"), clWhite);
    ApplyTreeFont(TreeView, TreeFont, TreeBackgroundColor);
}

void TMainForm::FillLeadTimes()
{
    static_assert(LeadTimeCount == LeadTimeIndexCount);
    std::copy(std::begin(StandardLeadTimes), std::end(StandardLeadTimes), LeadTimes);
}

void TMainForm::BuildLanguageSubmenu()
{
    const QFileInfo mask(LanguageFileMask);
    const QStringList files = QDir(mask.path()).entryList({mask.fileName()}, QDir::Files, QDir::Unsorted);
    for (const QString &file : files) {
        const QString caption = file.left(file.size() - 4);
        QAction *entry = LanguageSubmenuItem->addAction(caption);
        connect(entry, &QAction::triggered, this, Guarded([this, caption] { LanguageMenuItemClick(caption); }));
    }
}

// ---- first showing ----

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (Shown)
        return;
    Shown = true;
    Guarded([this] { FormShow(); })();
}

void TMainForm::FormShow()
{
    for (QAction *hidden : std::initializer_list<QAction *>{TBXItem18,
                                                            TBXItem16,
                                                            AddMenuItem2,
                                                            AddSubfolder3,
                                                            AddChildMenuItem2,
                                                            AddNoteItem,
                                                            AddBookmarkItem,
                                                            ImportNotesSubmenuItem->menuAction(),
                                                            TreePadMenuItem2,
                                                            KeyNoteMenuItem2,
                                                            ImportBookmarksSubmenuItem->menuAction(),
                                                            TBXItem7,
                                                            Separator2,
                                                            ExportSubmenuItem->menuAction(),
                                                            ExportNotesSubmenuItem->menuAction(),
                                                            ExportBookmarksSubmenuItem->menuAction(),
                                                            EditMenuItem2->menuAction(),
                                                            ViewMenuItem2->menuAction(),
                                                            FontMenuItem2->menuAction(),
                                                            ParagraphMenuItem->menuAction(),
                                                            FormatMenuItem->menuAction(),
                                                            Insert1->menuAction(),
                                                            Table1->menuAction()})
        hidden->setVisible(false);

    ReadSetupLanguage();
    if (Language.isEmpty())
        Language = QStringLiteral("English");
    if (Language != QLatin1String("English"))
        LoadLanguage(Language);

    DockPages();
    DM->AlarmInfos = &AlarmInfos;
    DM->LeadTimes = LeadTimes;
    DM->DatabaseKey = DatabaseKey;
    DM->Connection.SetConnected(false);
    ReadDatabaseList();
    CreateFirstDatabase();
    OpenActiveDatabase();
    Starting = false;
    SwitchPane(ikFolder, PaneKind);
    if (QTreeWidgetItem *selected = TreeView->currentItem())
        TreeViewChange(this, selected);
    TrimWorkingSet();
}

void TMainForm::DockPages()
{
    // Notes and bookmarks have no page of their own: an empty one stands in.
    for (int kind : {ikNote, ikContact, ikLink}) {
        QWidget *page = kind == ikContact && ContactsForm ? ContactsForm : new QWidget;
        if (page != ContactsForm)
            page->setObjectName(QStringLiteral("Page%1").arg(kind));
        page->setParent(DockPanel);
        page->setAutoFillBackground(true);
        page->hide();
        DockPanel->layout()->addWidget(page);
        KindPages[kind] = page;
    }
}

void TMainForm::CreateFirstDatabase()
{
    // What an installer would have done: an empty default database.
    const QString sample = SettingsDir + QStringLiteral("sample.mdb");
    if (!FirstRun || QFileInfo::exists(sample))
        return;
    try {
        CreateDatabaseFile(sample);
    } catch (...) {
        TApplication::ShowException(std::current_exception());
    }
}

void TMainForm::OpenActiveDatabase()
{
    if (DatabaseList.Count() == 0) {
        CloseDatabase();
        PaneKind = ikFolder;
        return;
    }
    ActiveDatabasePath = DatabaseList.Get(ActiveDatabaseIndex).Path;
    try {
        OpenDatabase(ActiveDatabasePath);
    } catch (...) {
        // A file that fails to open past connecting (a failed upgrade) is
        // reported; the program still starts, with no database open.
        TApplication::ShowException(std::current_exception());
    }
}

void TMainForm::ReadSetupLanguage()
{
    if (!Language.isEmpty())
        return;
    TRegistry registry(SettingsDir);
    registry.OpenKey(ProductKey, true);
    Language = registry.ReadString(QStringLiteral("Setup Language"));
    registry.CloseKey();
    try {
        IniFile->WriteString(QStringLiteral("General"), QStringLiteral("Language"), Language);
    } catch (...) {
        // A settings file we cannot write must not leave the program idle:
        // say so and carry on with the start.
        TApplication::ShowException(std::current_exception());
    }
}

void TMainForm::ReadDatabaseList()
{
    const QString section = QStringLiteral("Databases");
    DatabaseList.Clear();
    const int count = IniFile->ReadInteger(section, QStringLiteral("DatabaseCount"), 1);
    for (int i = 0; i < count; ++i)
        DatabaseList.Add(
            TQuillmateDatabase{QString(), IniFile->ReadString(section, QStringLiteral("Database") + IntToText(i),
                                                              QStringLiteral("sample.mdb"))});
    ActiveDatabaseIndex = IniFile->ReadInteger(section, QStringLiteral("ActiveDatabase"), 0);
    if (ActiveDatabaseIndex < 0 || ActiveDatabaseIndex >= static_cast<int>(DatabaseList.Count()))
        ActiveDatabaseIndex = 0;
}

void TMainForm::TrimWorkingSet()
{
    malloc_trim(0);
}

// ---- languages ----

void TMainForm::LanguageMenuItemClick(const QString &caption)
{
    LoadLanguage(caption);
}

void TMainForm::LoadLanguage(const QString &name)
{
    const QString path = ExeDir + QStringLiteral("Languages/") + name + QStringLiteral(".lng");
    if (!QFileInfo::exists(path))
        return;
    const TIniFile file(path, TIniFile::FallbackFor(path));
    for (const TTranslatableWindow &window : TranslatableWindows()) {
        window.Window->setWindowTitle(file.ReadString(window.Name, window.Name, window.Name));
        for (const TComponents::Entry &entry : window.Components->Entries()) {
            const QString text = file.ReadString(window.Name, entry.Name, QString());
            if (text.isEmpty())
                continue;
            try {
                entry.Apply(text);
            } catch (...) {
                // One component that takes no text does not stop the rest.
            }
        }
    }
    struct StringKey {
        const char *Key;
        QString TMainForm::*Member;
    };
    static const StringKey keys[] = {
        {"NotesString", &TMainForm::NotesString},
        {"ContactsString", &TMainForm::ContactsString},
        {"AlarmsString", &TMainForm::AlarmsString},
        {"LinksString", &TMainForm::LinksString},
        {"ErrorString", &TMainForm::ErrorString},
        {"WarningString", &TMainForm::WarningString},
        {"InformationString", &TMainForm::InformationString},
        {"QuestionString", &TMainForm::QuestionString},
        {"VersionString", &TMainForm::VersionString},
        {"BuildString", &TMainForm::BuildString},
        {"CopyrightString", &TMainForm::CopyrightString},
        {"ItemAbsentString", &TMainForm::ItemAbsentString},
        {"RecordAbsentString", &TMainForm::RecordAbsentString},
        {"DeleteQueryString", &TMainForm::DeleteQueryString},
        {"NoAlarmsString", &TMainForm::NoAlarmsString},
        {"TrashString", &TMainForm::TrashString},
        {"SearchingString", &TMainForm::SearchingString},
        {"FoundString", &TMainForm::FoundString},
        {"CloseString", &TMainForm::CloseString},
        {"StringNotFoundString", &TMainForm::StringNotFoundString},
        {"ActualAlarmsString", &TMainForm::ActualAlarmsString},
        {"FromString", &TMainForm::FromString},
        {"FileExistsString", &TMainForm::FileExistsString},
        {"DateOfCreationString", &TMainForm::DateOfCreationString},
        {"NumberOfDocumentsString", &TMainForm::NumberOfDocumentsString},
        {"AccessDeniedString", &TMainForm::AccessDeniedString},
        {"SuccessBackupString", &TMainForm::SuccessBackupString},
        {"SuccessRestoreString", &TMainForm::SuccessRestoreString},
        {"SuccessCompressString", &TMainForm::SuccessCompressString},
        {"TodayString", &TMainForm::TodayString},
        {"RecycleBinString", &TMainForm::RecycleBinString},
    };
    for (const StringKey &key : keys)
        this->*key.Member = file.ReadString(QStringLiteral("Strings"), QString::fromLatin1(key.Key), this->*key.Member);
    Language = name;
    IniFile->WriteString(QStringLiteral("General"), QStringLiteral("Language"), Language);
}

// ---- closing ----

void TMainForm::closeEvent(QCloseEvent *event)
{
    bool mayClose = true;
    Guarded([&] { mayClose = FormCloseQuery(); })();
    if (!mayClose) {
        event->ignore();
        return;
    }
    Guarded([this] { FormClose(); })();
    event->accept();
    QCoreApplication::quit();
}

bool TMainForm::FormCloseQuery()
{
    if (ExitRequested)
        return true;
    if (XMinimize) {
        showMinimized();
        return false;
    }
    return true;
}

void TMainForm::FormClose()
{
    CloseDatabase();
}

void TMainForm::FormDestroy()
{
    Destroyed = true;
    if (!IniFile)
        return;
    const QString section = QStringLiteral("MainForm");
    const Qt::WindowStates state = windowState();
    // A minimised window keeps its normal bounds, as the application being
    // minimised leaves the window's own state normal.
    if (!(state & Qt::WindowMaximized)) {
        IniFile->WriteInteger(section, QStringLiteral("Left"), pos().x());
        IniFile->WriteInteger(section, QStringLiteral("Top"), pos().y());
        IniFile->WriteInteger(section, QStringLiteral("Height"), height());
        IniFile->WriteInteger(section, QStringLiteral("Width"), width());
    }
    Maximized = state & Qt::WindowMaximized;
    IniFile->WriteBool(section, QStringLiteral("Maximized"), Maximized);
    IniFile->WriteInteger(section, QStringLiteral("TreeViewWidth"), Splitter->sizes().value(0));
    IniFile->WriteInteger(QStringLiteral("General"), QStringLiteral("Mode"), PaneKind);
    IniFile->WriteBool(QStringLiteral("General"), QStringLiteral("Autosort"), Autosort);
    Registry.reset();
    IniFile.reset();
}

void TMainForm::WMQueryEndSession()
{
    // The session is ending: close as Exit does, so the database is closed
    // and the settings are written even when closing normally minimises.
    TrayComp->EndSession();
    ExitRequested = true;
    close();
}

// ---- small handlers ----

void TMainForm::ExitActionExecute(QObject *)
{
    ExitRequested = true;
    close();
}

void TMainForm::HelpActionExecute(QObject *)
{
    Shell::OpenFile(HelpFile);
}

void TMainForm::HomepageMenuItem2Click(QObject *)
{
    Shell::OpenUrl(QUrl(QString::fromLatin1(HomepageUrl)));
}

void TMainForm::HomepageMenuItemClick(QObject *sender)
{
    HomepageMenuItem2Click(sender);
}

void TMainForm::SplitterMoved()
{
    // The toolbar panel sits above the tree in one column: it follows the
    // tree's width by itself.
}

void TMainForm::TrayCompMinimize(QObject *)
{
    TrimWorkingSet();
}

void TMainForm::TrayCompRestore(QObject *)
{
    if (Starting)
        return;
    setWindowState(windowState() & ~Qt::WindowMinimized);
}

void TMainForm::TrayPopupMenuPopup(QObject *)
{
    activateWindow();
}
