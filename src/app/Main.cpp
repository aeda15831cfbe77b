#include "app/Main.h"

#include "app/FolderList.h"
#include "app/ListTexts.h"
#include "app/TrayComp.h"
#include "app/TreeView.h"
#include "editors/Contacts.h"
#include "editors/Links.h"
#include "editors/Notes.h"
#include "editors/Properties.h"
#include "platform/core/ByteSizes.h"
#include "platform/core/Exception.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/OutsideFile.h"
#include "platform/core/PrivateFolder.h"
#include "platform/core/ProgramFolder.h"
#include "platform/core/VersionInfo.h"
#include "platform/forms/Application.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/QtLanguage.h"
#include "platform/forms/WindowFrame.h"
#include "platform/ini/IniFile.h"
#include "platform/ini/IniSnapshot.h"
#include "platform/registry/Registry.h"
#include "platform/shell/Shell.h"
#include "platform/theme/ImageList.h"
#include "platform/theme/Theme.h"
#include "platform/theme/TreeFont.h"
#include "store/Datamodule.h"
#include "store/Leftovers.h"
#include "tools/About.h"
#include "tools/Options.h"
#include "tools/Search.h"
#include "tools/Tip.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QSplitterHandle>
#include <QStandardPaths>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>
#include <malloc.h>
#include <optional>

TMainForm *MainForm = nullptr;
QString TMainForm::ProgramFolderOverride;

namespace {
const char HomepageUrl[] = "https://www.corvessa-software.example/tandrel/index.html";
constexpr int SplitterWidth = 3;
// How far into the tree the splitter's handle takes the mouse.
constexpr int SplitterGripMargin = 5;
constexpr int ToolbarPanelHeight = 34;
// The window's place at the first start, and where it goes back to when the
// stored one is off every screen.
constexpr QRect DefaultFrame(10, 10, 600, 450);
// Far more than a note of failed settings files holds.
constexpr qint64 MaxUnsavedSettingsNoteBytes = 64 * Kilobyte;
const QString ProductKey = QStringLiteral("\\Software\\Corvessa Software\\Tandrel");

QString programFolder()
{
    if (!TMainForm::ProgramFolderOverride.isEmpty())
        return TMainForm::ProgramFolderOverride;
    return ProgramFolderOf(QCoreApplication::applicationDirPath());
}

// The handle is drawn 3 pixels wide but takes the mouse a few pixels into the
// tree: with the pane closed it sits on the window's right edge, where the
// window manager's resize grip would take a press meant for it.
class TGripHandle : public QSplitterHandle {
public:
    TGripHandle(Qt::Orientation orientation, QSplitter *splitter) : QSplitterHandle(orientation, splitter)
    {
        setContentsMargins(SplitterGripMargin, 0, 0, 0);
        setAttribute(Qt::WA_MouseNoMask);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // Not the base's: it would put back margins of its own.
        QWidget::resizeEvent(event);  // NOLINT(bugprone-parent-virtual-call)
        setMask(QRegion(contentsRect()));
    }
};

class TGripSplitter : public QSplitter {
public:
    using QSplitter::QSplitter;

protected:
    QSplitterHandle *createHandle() override { return new TGripHandle(orientation(), this); }
};
}  // namespace

void TMainForm::EnableCommand(TAction *action, bool enabled)
{
    action->setEnabled(enabled);
}

QString IntToText(int value)
{
    return QString::number(value);
}

TMainForm::TMainForm(TSession &session, QWidget *parent) : QMainWindow(parent), Session(session)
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
    DetachHandlers();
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

    Splitter = new TGripSplitter(Qt::Horizontal, this);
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
    ListView = new TFolderList(DockPanel, [this](int image) { return ImageList->Icon(image); });
    ListView->setObjectName(QStringLiteral("ListView"));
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

void TMainForm::ConnectHandlers()
{
    connect(Commands.ExitAction, &QAction::triggered, this,
            Guarded([this] { ExitActionExecute(Commands.ExitAction); }));
    connect(Commands.HelpAction, &QAction::triggered, this,
            Guarded([this] { HelpActionExecute(Commands.HelpAction); }));
    const std::pair<TAction *, void (TMainForm::*)(QObject *)> commands[] = {
        {Commands.DatabaseManagerAction, &TMainForm::DatabaseManagerActionExecute},
        {Commands.NewDatabaseAction, &TMainForm::NewDatabaseActionExecute},
        {Commands.AddDatabaseAction, &TMainForm::AddDatabaseActionExecute},
        {Commands.DeleteDatabaseAction, &TMainForm::DeleteDatabaseActionExecute},
        {Commands.CompressAction, &TMainForm::CompressActionExecute},
        {Commands.BackupAction, &TMainForm::BackupActionExecute},
        {Commands.RestoreAction, &TMainForm::RestoreActionExecute},
        {Commands.AboutAction, &TMainForm::AboutActionExecute},
        {Commands.TipOfTheDayAction, &TMainForm::TipOfTheDayActionExecute},
        {Commands.PropertiesAction, &TMainForm::PropertiesActionExecute},
        {Commands.OptionsAction, &TMainForm::OptionsActionExecute},
        {Commands.SetPasswordAction, &TMainForm::SetPasswordActionExecute},
        {Commands.FindAction, &TMainForm::FindActionExecute},
        {Commands.QuickPersonalPhoneAction, &TMainForm::QuickContactActionExecute},
        {Commands.QuickPersonalMobileAction, &TMainForm::QuickContactActionExecute},
        {Commands.QuickPersonalEmailAction, &TMainForm::QuickContactActionExecute},
        {Commands.QuickPersonalWebAction, &TMainForm::QuickContactActionExecute},
        {Commands.QuickBusinessPhoneAction, &TMainForm::QuickContactActionExecute},
        {Commands.QuickBusinessMobileAction, &TMainForm::QuickContactActionExecute},
        {Commands.QuickBusinessEmailAction, &TMainForm::QuickContactActionExecute},
        {Commands.QuickBusinessWebAction, &TMainForm::QuickContactActionExecute},
        {Commands.CalcAction, &TMainForm::CalcActionExecute},
        {Commands.ExplorerAction, &TMainForm::ExplorerActionExecute},
        {Commands.DialerAction, &TMainForm::DialerActionExecute},
        {Commands.InsertDateAction, &TMainForm::InsertDateActionExecute},
        {Commands.InsertTimeAction, &TMainForm::InsertTimeActionExecute},
        {Commands.WordWebAction, &TMainForm::WordWebActionExecute},
    };
    ConnectCommands(commands);
    ConnectWebCommands();
    connect(Menus.HomepageMenuItem2, &QAction::triggered, this,
            Guarded([this] { HomepageMenuItem2Click(Menus.HomepageMenuItem2); }));
    connect(TrayPopupMenu, &QMenu::aboutToShow, this, Guarded([this] { TrayPopupMenuPopup(TrayPopupMenu); }));
    connect(TreeView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu->popup(TreeView->viewport()->mapToGlobal(pos)); });
    ConnectTreeHandlers();
    ConnectImportHandlers();
    ConnectReminderHandlers();
    TrayComp->OnMinimize = [this](QObject *sender) { Guarded([&] { TrayCompMinimize(sender); })(); };
    TrayComp->OnRestore = [this](QObject *sender) { Guarded([&] { TrayCompRestore(sender); })(); };
    if (auto *application = qobject_cast<TApplication *>(QCoreApplication::instance()))
        application->SetEndSessionHandler([this] { WMQueryEndSession(); });
    connect(qobject_cast<QApplication *>(QCoreApplication::instance()), &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *now) { ApplicationFocusChanged(now); });
}

void TMainForm::ConnectCommands(std::span<const std::pair<TAction *, void (TMainForm::*)(QObject *)>> commands)
{
    for (const auto &[action, handler] : commands)
        connect(action, &QAction::triggered, this,
                Guarded([this, action = action, handler = handler] { (this->*handler)(action); }));
}

// The children go after this window's members: none of them may call back
// into it on their way out (a caption editor committing as it loses focus,
// the tree losing focus, the tray, the end of the session).
void TMainForm::DetachHandlers()
{
    for (QObject *sender : std::initializer_list<QObject *>{TreeView, ListView, QCoreApplication::instance()})
        sender->disconnect(this);
    TreeView->ClearHooks();
    TrayComp->OnMinimize = nullptr;
    TrayComp->OnRestore = nullptr;
    if (auto *application = qobject_cast<TApplication *>(QCoreApplication::instance()))
        application->SetEndSessionHandler(nullptr);
}

void TMainForm::ConnectTreeHandlers()
{
    const std::pair<TAction *, void (TMainForm::*)(QObject *)> commands[] = {
        {Commands.AutosortAction, &TMainForm::AutosortActionExecute},
        {Commands.CollapseAction, &TMainForm::CollapseActionExecute},
        {Commands.ExpandAction, &TMainForm::ExpandActionExecute},
        {Commands.AddGlobalAction, &TMainForm::AddGlobalActionExecute},
        {Commands.AddFolderAction, &TMainForm::AddFolderActionExecute},
        {Commands.AddAction, &TMainForm::AddActionExecute},
        {Commands.AddNoteAction, &TMainForm::AddNoteActionExecute},
        {Commands.AddContactAction, &TMainForm::AddContactActionExecute},
        {Commands.AddBookmarkAction, &TMainForm::AddBookmarkActionExecute},
        {Commands.DeleteAction, &TMainForm::DeleteActionExecute},
        {Commands.RenameAction, &TMainForm::RenameActionExecute},
        {Commands.MoveUpAction, &TMainForm::MoveUpActionExecute},
        {Commands.MoveDownAction, &TMainForm::MoveDownActionExecute},
        {Commands.EmptyRecycleBinAction, &TMainForm::EmptyRecycleBinActionExecute},
    };
    ConnectCommands(commands);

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
    connect(ListView, &QAbstractItemView::doubleClicked, this, Guarded([this] { ListViewDblClick(ListView); }));
}

// ---- creation ----

void TMainForm::FormCreate()
{
    Starting = true;
    Session.Program.Company = QStringLiteral("Corvessa Software");
    Session.Program.ProductTitle = QStringLiteral("Tandrel");
    TrayComp->SetHint(Session.Program.ProductTitle);
    TApplication::SetTitle(Session.Program.ProductTitle);
    ExitRequested = false;
    ClosingDatabase = 0;
    Session.DatabaseOpen = false;
    ReadVersionBlock();
    FormatSettings().LongTimeFormat = FormatSettings().ShortTimeFormat;

    Session.Program.SettingsDir = SettingsFolder();
    // The settings folder is ours to make: without it no setting could be kept.
    // It holds the database key and the default database: the user's alone.
    MakePrivateFolder(Session.Program.SettingsDir);
    Session.Program.Registry = std::make_unique<TRegistry>(Session.Program.SettingsDir);
    CurrentPage = nullptr;
    CurrentTable = nullptr;
    Session.Program.ExeDir = programFolder();
    Session.Program.IniPath = Session.Program.SettingsDir + QStringLiteral("Tandrel.ini");
    FirstRun = !QFileInfo::exists(Session.Program.IniPath);
    Session.Program.IniFile = std::make_unique<TIniFile>(Session.Program.IniPath);

    Session.Program.LanguageFileMask = Session.Program.ExeDir + QStringLiteral("Languages/*.lng");
    Session.Settings.Read(*Session.Program.IniFile);
    Session.Program.HelpFile = Session.Program.ExeDir + QStringLiteral("Help.html");
    Commands.AutosortAction->setChecked(Session.Settings.Autosort);
    TrayComp->SetHide(Session.Settings.MinimizeToTray);
    Session.Texts.SetEnglish();
    ApplyPlacement();
    LayoutControls();
    ApplyTreeFont(TreeView, Session.Settings.TreeFont, Session.Settings.TreeBackgroundColor);
    ApplyTheme(Session.Settings.Theme);
    FillLeadTimes();
    const int kindImages[] = {Img::Note, Img::Contact, Img::CalendarEntry, Img::Bookmark, Img::Folder};
    std::copy(std::begin(kindImages), std::end(kindImages), KindImages + ikNote);
    BuildLanguageSubmenu();
    if (Maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    // Qt paints every widget double-buffered already.
}

QString TMainForm::SettingsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Corvessa Software/Tandrel/");
}

void TMainForm::ShowFromAnotherStart()
{
    if (!Starting)
        TrayComp->Restore();
}

void TMainForm::ReadVersionBlock()
{
    const VersionInfo info = ProgramVersionInfo();
    Session.Program.VersionText = info.VersionText;
    Session.Program.BuildText = info.BuildText;
    Session.Program.LegalCopyright = info.LegalCopyright;
}

void TMainForm::ApplyPlacement()
{
    const QString section = QStringLiteral("MainForm");
    QRect frame(Session.Program.IniFile->ReadInteger(section, QStringLiteral("Left"), DefaultFrame.left()),
                Session.Program.IniFile->ReadInteger(section, QStringLiteral("Top"), DefaultFrame.top()),
                Session.Program.IniFile->ReadInteger(section, QStringLiteral("Width"), DefaultFrame.width()),
                Session.Program.IniFile->ReadInteger(section, QStringLiteral("Height"), DefaultFrame.height()));
    Maximized = Session.Program.IniFile->ReadBool(section, QStringLiteral("Maximized"), false);
    // A placement that no screen shows any more (a monitor unplugged, a
    // hand-edited file) would leave the window unreachable: use the defaults.
    bool onScreen = false;
    for (const QScreen *screen : QGuiApplication::screens())
        onScreen = onScreen || screen->availableGeometry().intersects(frame);
    if (!onScreen || frame.width() < 100 || frame.height() < 100)
        frame = DefaultFrame;
    move(frame.topLeft());
    resize(frame.size());
}

void TMainForm::LayoutControls()
{
    const int clientWidth = width();
    const int treeWidth = Session.Program.IniFile->ReadInteger(
        QStringLiteral("MainForm"), QStringLiteral("TreeViewWidth"), clientWidth - SplitterWidth);
    Splitter->setSizes({treeWidth, std::max(0, clientWidth - treeWidth - SplitterWidth)});
}

void TMainForm::ApplicationFocusChanged(QWidget *now)
{
    if (!now || !DockPanel->isAncestorOf(now) || Splitter->sizes().value(1) > 0)
        return;
    OpenCollapsedPane();
    // Nothing is typed where it cannot be seen.
    if (Splitter->sizes().value(1) == 0)
        TreeView->setFocus(Qt::OtherFocusReason);
}

void TMainForm::OpenCollapsedPane()
{
    const int both = Splitter->width() - SplitterWidth;
    const int pane = std::min(both, std::max(DockPanel->minimumSizeHint().width(), both / 2));
    Splitter->setSizes({both - pane, pane});
}

void TMainForm::ApplyAndStoreTreeFont()
{
    ApplyTreeFont(TreeView, Session.Settings.TreeFont, Session.Settings.TreeBackgroundColor);
    Session.Settings.WriteTreeFont(*Session.Program.IniFile);
}

void TMainForm::FillLeadTimes()
{
    static_assert(LeadTimeCount == LeadTimeIndexCount);
    std::copy(std::begin(StandardLeadTimes), std::end(StandardLeadTimes), Session.Settings.LeadTimes);
}

void TMainForm::BuildLanguageSubmenu()
{
    const QFileInfo mask(Session.Program.LanguageFileMask);
    const QStringList files = QDir(mask.path()).entryList({mask.fileName()}, QDir::Files, QDir::Unsorted);
    for (const QString &file : files) {
        const QString caption = file.left(file.size() - 4);
        QAction *entry = Menus.LanguageSubmenuItem->addAction(caption);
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
    for (QAction *hidden : std::initializer_list<QAction *>{Menus.TBXItem18,
                                                            Menus.TBXItem16,
                                                            Menus.AddMenuItem2,
                                                            Menus.AddSubfolder3,
                                                            Menus.AddChildMenuItem2,
                                                            Menus.AddNoteItem,
                                                            Menus.AddBookmarkItem,
                                                            Menus.ImportNotesSubmenuItem->menuAction(),
                                                            Menus.TreePadMenuItem2,
                                                            Menus.KeyNoteMenuItem2,
                                                            Menus.ImportBookmarksSubmenuItem->menuAction(),
                                                            Menus.TBXItem7,
                                                            Menus.Separator2,
                                                            Menus.ExportSubmenuItem->menuAction(),
                                                            Menus.ExportNotesSubmenuItem->menuAction(),
                                                            Menus.ExportBookmarksSubmenuItem->menuAction(),
                                                            Menus.EditMenuItem2->menuAction(),
                                                            Menus.ViewMenuItem2->menuAction(),
                                                            Menus.FontMenuItem2->menuAction(),
                                                            Menus.ParagraphMenuItem->menuAction(),
                                                            Menus.FormatMenuItem->menuAction(),
                                                            Menus.Insert1->menuAction(),
                                                            Menus.Table1->menuAction()})
        hidden->setVisible(false);

    ReadSetupLanguage();
    if (Session.Settings.Language.isEmpty())
        Session.Settings.Language = QStringLiteral("English");
    if (Session.Settings.Language != QLatin1String("English"))
        LoadLanguage(Session.Settings.Language);
    ReportUnsavedSettings();

    DockPages();
    FillRichTextMenus();
    DM->AlarmInfos = &Session.AlarmInfos;
    DM->LeadTimes = Session.Settings.LeadTimes;
    DM->DatabaseKey = Session.Settings.DatabaseKey;
    DM->Connection.SetConnected(false);
    ReadDatabaseList();
    RemoveWorkFileLeftovers();
    CreateFirstDatabase();
    OpenActiveDatabase();
    Starting = false;
    SwitchPane(ikFolder, PaneKind);
    if (QTreeWidgetItem *selected = TreeView->currentItem())
        TreeViewChange(this, selected);
    TrimWorkingSet();
    // The tip comes once the window is on the screen with its database open,
    // so it stands over the program rather than before it. The call is bound
    // to the tip window, so it is dropped when that window goes first (a
    // start ended by the session before the loop ran).
    if (Session.Settings.ShowTipsOnStartup && TipForm && TipForm->HasTips())
        QMetaObject::invokeMethod(TipForm, Guarded([] {
                                      if (!TApplication::Terminated())
                                          ShowModal(TipForm);
                                  }),
                                  Qt::QueuedConnection);
}

void TMainForm::DockPages()
{
    // A page whose window is not there (in some tests) gets an empty stand-in.
    for (int kind : {ikNote, ikContact, ikLink}) {
        QWidget *page = kind == ikContact && ContactsForm ? ContactsForm
                        : kind == ikLink && LinksForm     ? LinksForm
                        : kind == ikNote && NotesForm     ? NotesForm
                                                          : new QWidget;
        if (page != ContactsForm && page != LinksForm && page != NotesForm)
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
    // What an installer would have done: an empty default database. The
    // settings file is written before it is made, so a first run cut short
    // shows as the default list (one that no one has written) without its
    // file, and is finished now.
    const QString sample = Session.Program.SettingsDir + QStringLiteral("sample.mdb");
    const bool defaultList =
        !Session.Program.IniFile->ValueExists(QStringLiteral("Databases"), QStringLiteral("DatabaseCount"));
    if (!(FirstRun || defaultList) || QFileInfo::exists(sample))
        return;
    try {
        CreateDatabaseFile(sample);
    } catch (...) {
        TApplication::ShowException(std::current_exception());
    }
}

void TMainForm::OpenActiveDatabase()
{
    if (Session.DatabaseList.Count() == 0) {
        CloseDatabase();
        PaneKind = ikFolder;
        return;
    }
    Session.ActiveDatabasePath = Session.DatabaseList.Get(Session.ActiveDatabaseIndex).Path;
    try {
        OpenDatabase(Session.ActiveDatabasePath);
    } catch (...) {
        // A file that fails to open past connecting (a failed upgrade) is
        // reported; the program still starts, with no database open.
        TApplication::ShowException(std::current_exception());
    }
}

void TMainForm::ReadSetupLanguage()
{
    if (!Session.Settings.Language.isEmpty())
        return;
    TRegistry registry(Session.Program.SettingsDir);
    registry.OpenKey(ProductKey, true);
    Session.Settings.Language = registry.ReadString(QStringLiteral("Setup Language"));
    registry.CloseKey();
    try {
        Session.Settings.WriteLanguage(*Session.Program.IniFile);
    } catch (...) {
        // A settings file we cannot write must not leave the program idle:
        // say so and carry on with the start.
        TApplication::ShowException(std::current_exception());
    }
}

void TMainForm::ReadDatabaseList()
{
    const QString section = QStringLiteral("Databases");
    Session.DatabaseList.Clear();
    // The count only bounds the list: a damaged or hand-edited file may count
    // far more entries than it holds, and the first missing one ends the list.
    // A negative count, or one with no entry at all, gives a first run's list.
    const QString defaultDatabase = QStringLiteral("sample.mdb");
    const int count = Session.Program.IniFile->ReadInteger(section, QStringLiteral("DatabaseCount"), 1);
    for (int i = 0; i < count; ++i) {
        const QString key = QStringLiteral("Database") + IntToText(i);
        if (!Session.Program.IniFile->ValueExists(section, key))
            break;
        Session.DatabaseList.Add(
            TQuillmateDatabase{QString(), Session.Program.IniFile->ReadString(section, key, defaultDatabase)});
    }
    if (Session.DatabaseList.Count() == 0 && count != 0)
        Session.DatabaseList.Add(TQuillmateDatabase{QString(), defaultDatabase});
    Session.ActiveDatabaseIndex = Session.Program.IniFile->ReadInteger(section, QStringLiteral("ActiveDatabase"), 0);
    if (Session.ActiveDatabaseIndex < 0 ||
        Session.ActiveDatabaseIndex >= static_cast<int>(Session.DatabaseList.Count()))
        Session.ActiveDatabaseIndex = 0;
}

void TMainForm::RemoveWorkFileLeftovers()
{
    // What a killed compaction, backup or restore left: copies of the user's
    // data that nothing else would ever remove.
    RemoveLeftovers(Session.Program.SettingsDir);
}

QFileDialog *TMainForm::NewFileDialog(const QString &name)
{
    auto *dialog = new QFileDialog(this);
    dialog->setObjectName(name);
    dialog->setDefaultSuffix(QStringLiteral("zip"));
    dialog->setNameFilter(QStringLiteral("ZIP archives (*.zip)"));
    return dialog;
}

QFileDialog *TMainForm::OpenDialog()
{
    if (!OpenDialogMade) {
        OpenDialogMade = NewFileDialog(QStringLiteral("OpenDialog"));
        OpenDialogMade->setFileMode(QFileDialog::ExistingFile);
    }
    return OpenDialogMade;
}

QFileDialog *TMainForm::SaveDialog()
{
    if (!SaveDialogMade) {
        SaveDialogMade = NewFileDialog(QStringLiteral("SaveDialog"));
        SaveDialogMade->setAcceptMode(QFileDialog::AcceptSave);
    }
    return SaveDialogMade;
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

namespace {
// The language file of that name, its ".lng" in any case, as the menu
// lists it; empty when there is none.
QString LanguageFilePath(const QString &folder, const QString &name)
{
    // Compared literally: a name may hold "[" or "*", which a wildcard
    // pattern would take for a pattern.
    const QDir languages(folder);
    for (const QString &file : languages.entryList(QDir::Files))
        if (file.size() == name.size() + 4 && file.endsWith(QLatin1StringView(".lng"), Qt::CaseInsensitive) &&
            file.startsWith(name))
            return languages.filePath(file);
    return {};
}
}  // namespace

void TMainForm::LoadLanguage(const QString &name)
{
    const QString path = LanguageFilePath(Session.Program.ExeDir + QStringLiteral("Languages"), name);
    if (path.isEmpty())
        return;
    // Read once: several hundred texts are looked up in it.
    std::optional<TIniSnapshot> read;
    try {
        read.emplace(path, TIniFile::FallbackFor(path));
    } catch (...) {
        // Not a language file (a pipe, far too large): the texts stay as they are.
        TApplication::ShowException(std::current_exception());
        return;
    }
    const TIniSnapshot &file = *read;
    // The main window's caption names the selected item; the file's caption
    // stands only until an item is selected.
    const QString itemCaption = windowTitle();
    const bool namesItem = itemCaption.endsWith(QStringLiteral(" - ") + Session.Program.ProductTitle);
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
    if (namesItem)
        setWindowTitle(itemCaption);
    Session.Texts.Translate(file);
    SetRichTextLanguage(name);
    SetQtLanguage(name);
    // Names compare exactly: "russian" gets the file but not the built-in lists.
    ApplyListTexts(name == QLatin1String("Russian"));
    Session.Settings.Language = name;
    try {
        Session.Settings.WriteLanguage(*Session.Program.IniFile);
    } catch (...) {
        // Texts already applied stay; a start goes on to open its database.
        TApplication::ShowException(std::current_exception());
    }
}

void TMainForm::SetQtLanguage(const QString &name)
{
    // Qt's own texts and the locale follow the languages it knows; any other
    // name leaves them as they were.
    static const std::pair<const char *, QLocale::Language> languages[] = {
        {"English", QLocale::English}, {"Russian", QLocale::Russian}, {"German", QLocale::German},
        {"French", QLocale::French},   {"Dutch", QLocale::Dutch},     {"Italian", QLocale::Italian},
        {"Spanish", QLocale::Spanish}, {"Turkish", QLocale::Turkish}, {"Ukrainian", QLocale::Ukrainian}};
    for (const auto &[language, locale] : languages)
        if (name == QLatin1String(language))
            UseQtLanguage(QLocale(locale));
}

void TMainForm::SetRichTextLanguage(const QString &name)
{
    // Names compare exactly: "russian" changes nothing here.
    static const std::pair<const char *, const char *> languages[] = {
        {"English", "English (US)"}, {"Russian", "Russian"},  {"German", "German"},
        {"French", "Francais"},      {"Dutch", "Dutch (NL)"}, {"Italian", "Italian"},
        {"Spanish", "Spanish"},      {"Turkish", "Turkish"},  {"Ukrainian", "Ukrainian"}};
    for (const auto &[language, richText] : languages)
        if (name == QLatin1String(language))
            RichTextLanguage = QString::fromLatin1(richText);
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
    TApplication::Terminate();
}

bool TMainForm::FormCloseQuery()
{
    if (ExitRequested)
        return true;
    if (Session.Settings.XMinimize) {
        showMinimized();
        return false;
    }
    return true;
}

void TMainForm::FormClose()
{
    // No one is there to answer a box as the program ends: a write that
    // fails is logged and told at the next start, and the file is let go of
    // all the same, without what could not be stored.
    const QString path = DatabaseFullPath(Session.ActiveDatabasePath);
    const auto keepFailure = [&](const std::function<void()> &work) {
        try {
            work();
        } catch (const Exception &error) {
            KeepExitFailure(path + QStringLiteral(": ") + error.message());
        }
    };
    // A caption being typed is kept, as the card's pending edits are.
    keepFailure([this] {
        TreeView->EndEdit();
        CloseDatabase();
    });
    if (Session.DatabaseOpen)
        keepFailure([this] { ReleaseDatabaseUnsaved(); });
}

void TMainForm::FormDestroy()
{
    Destroyed = true;
    if (!Session.Program.IniFile)
        return;
    WriteSettingsAtExit([this] { WritePlacement(); });
    WriteSettingsAtExit([this] { Session.Program.IniFile->WriteHeld(); });
    Session.Program.Registry.reset();
    Session.Program.IniFile.reset();
    if (ExitWriteFailures.isEmpty())
        return;
    // Told at the next start; when even this cannot be written, the log holds it.
    try {
        WriteFileSafely(UnsavedSettingsPath(), ExitWriteFailures.join(u'\n').toUtf8());
    } catch (const Exception &error) {
        qWarning("%s", qUtf8Printable(error.message()));
    }
}

void TMainForm::WriteSettingsAtExit(const std::function<void()> &write)
{
    try {
        // Every window's settings go into one save of the file, at the end.
        Session.Program.IniFile->HoldWrites();
        write();
    } catch (const Exception &error) {
        KeepExitFailure(error.message());
    }
}

void TMainForm::KeepExitFailure(const QString &failure)
{
    qWarning("Not saved at exit: %s", qUtf8Printable(failure));
    if (!ExitWriteFailures.contains(failure))
        ExitWriteFailures.append(failure);
}

QString TMainForm::UnsavedSettingsPath() const
{
    return Session.Program.SettingsDir + QStringLiteral("Tandrel.ini.unsaved");
}

void TMainForm::ReportUnsavedSettings()
{
    const QString path = UnsavedSettingsPath();
    const OutsideFileRead note = ReadOutsideFileIfSafe(path, MaxUnsavedSettingsNoteBytes);
    if (note.Status == OutsideFileStatus::Missing || note.Status == OutsideFileStatus::Unreadable)
        return;
    // Anything but a note of ours is told and left where it is.
    if (note.Status != OutsideFileStatus::Read) {
        MessageDlg(OutsideFileProblem(path, note, MaxUnsavedSettingsNoteBytes), Session.Texts.WarningString,
                   TMsgDlgType::mtWarning, mbOK);
        return;
    }
    QFile::remove(path);
    MessageDlg(Session.Texts.SettingsNotSavedString + u'\n' + QString::fromUtf8(note.Bytes).trimmed(),
               Session.Texts.WarningString, TMsgDlgType::mtWarning, mbOK);
}

void TMainForm::WritePlacement()
{
    const QString section = QStringLiteral("MainForm");
    const Qt::WindowStates state = windowState();
    // A minimised window keeps its normal bounds, as the application being
    // minimised leaves the window's own state normal.
    if (!(state & Qt::WindowMaximized)) {
        const QPoint frame = WindowFrameGeometry(this).topLeft();
        Session.Program.IniFile->WriteInteger(section, QStringLiteral("Left"), frame.x());
        Session.Program.IniFile->WriteInteger(section, QStringLiteral("Top"), frame.y());
        Session.Program.IniFile->WriteInteger(section, QStringLiteral("Height"), height());
        Session.Program.IniFile->WriteInteger(section, QStringLiteral("Width"), width());
    }
    Maximized = state & Qt::WindowMaximized;
    Session.Program.IniFile->WriteBool(section, QStringLiteral("Maximized"), Maximized);
    Session.Program.IniFile->WriteInteger(section, QStringLiteral("TreeViewWidth"), Splitter->sizes().value(0));
    Session.Program.IniFile->WriteInteger(QStringLiteral("General"), QStringLiteral("Mode"), PaneKind);
    Session.Settings.Write(*Session.Program.IniFile, &TProgramSettings::Autosort);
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
    Shell::OpenFile(Session.Program.HelpFile);
}

void TMainForm::AboutActionExecute(QObject *)
{
    ShowModal(YetAnotherAboutForm);
}

void TMainForm::TipOfTheDayActionExecute(QObject *)
{
    ShowModal(TipForm);
}

void TMainForm::PropertiesActionExecute(QObject *)
{
    QTreeWidgetItem *node = TreeView->Selected();
    if (!node || IsSpecial(*TTreeView::Data(node)))
        return;
    PropertiesForm->ShowFor(node);
}

void TMainForm::SetPasswordActionExecute(QObject *sender)
{
    if (!TreeView->Selected())
        return;
    PropertiesForm->PageControl->setCurrentWidget(PropertiesForm->SecurityTabSheet);
    PropertiesActionExecute(sender);
}

void TMainForm::OptionsActionExecute(QObject *)
{
    ShowModal(OptionsForm);
}

void TMainForm::FindActionExecute(QObject *)
{
    if (!Session.DatabaseOpen || !SearchForm)
        return;
    SearchForm->show();
    SearchForm->raise();
    SearchForm->activateWindow();
    // Ready for the next text, wherever the focus was left in the window.
    SearchForm->TextToFindEdit->setFocus();
    SearchForm->TextToFindEdit->selectAll();
}

void TMainForm::HomepageMenuItem2Click(QObject *)
{
    Shell::OpenUrl(QUrl(QString::fromLatin1(HomepageUrl)));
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
