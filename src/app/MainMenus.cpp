// The commands of the main window and the menus, toolbar and pop-up menus
// that show them.
#include "app/Main.h"

#include "editors/Notes.h"
#include "editors/RichEditActions.h"
#include "platform/theme/ImageList.h"
#include "platform/thesaurus/Thesaurus.h"

#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace {
// One command of the action list.
struct ActionSpec {
    // Pointer to a field of TMainCommands. CreateActions writes the new action through it, so each
    // row fills the field it names; the first row, for instance, fills Commands.ExitAction.
    TAction *TMainCommands::*Member;
    // Read as Latin-1 and handed to the TAction constructor together with the caption and
    // ActionList.
    const char *Name;
    // Read as UTF-8; an "&", as in "&Today", marks the mnemonic letter in Qt menus.
    const char *Caption;
    // When null, CreateActions never calls setToolTip, so the action keeps whatever tooltip it had
    // after construction.
    const char *Hint;  // nullptr: none
    // Copied into TAction::Category as Latin-1; several rows (WordWeb, Calculator, Explore, Phone
    // Dialer) leave it empty.
    const char *Category;
    // Index into both ImageList and ToolbarImageList. It is stored in the action even when it is
    // -1, and the tree toolbar reads it back later to fetch a second icon by the same index.
    int Image;  // -1: none
    // A default-constructed {} sequence is empty, and CreateActions then sets no shortcut and no
    // shortcut context.
    QKeySequence Shortcut;
};

// clang-format off
const ActionSpec ActionSpecs[] = {
    {&TMainCommands::ExitAction, "ExitAction", "Exit", "Exit", "File", Img::Exit, {}},
    {&TMainCommands::HelpAction, "HelpAction", "Contents", "Contents", "Help", Img::Help, {}},
    {&TMainCommands::NotebookAction, "NotebookAction", "Notes", "Notes", "View", Img::Notes, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N)},
    {&TMainCommands::ContactBookAction, "ContactBookAction", "Contacts", "Contacts", "View", Img::Contacts, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C)},
    {&TMainCommands::OrganizerAction, "OrganizerAction", "Calendar", "Calendar", "View", Img::Calendar, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_O)},
    {&TMainCommands::BookmarkManagerAction, "BookmarkManagerAction", "Favorites", "Favorites", "View", Img::Favorites, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F)},
    {&TMainCommands::ViewAction, "ViewAction", "View", "View", "View", -1, {}},
    {&TMainCommands::TrayNotebookAction, "TrayNotebookAction", "Notes", "Notes", "Tray", Img::Notes, {}},
    {&TMainCommands::TrayContactBookAction, "TrayContactBookAction", "Contacts", "Contacts", "Tray", Img::Contacts, {}},
    {&TMainCommands::TrayOrganizerAction, "TrayOrganizerAction", "Calendar", "Calendar", "Tray", Img::Calendar, {}},
    {&TMainCommands::TrayBookmarkManagerAction, "TrayBookmarkManagerAction", "Favorites", "Favorites", "Tray", Img::Favorites, {}},
    {&TMainCommands::ShowAlarmsAction, "ShowAlarmsAction", "&Today", "Today", "Tools", Img::Today, QKeySequence(Qt::CTRL | Qt::Key_T)},
    {&TMainCommands::CardfileImportAction, "CardfileImportAction", "Cardfile", nullptr, "Import", Img::Import, {}},
    {&TMainCommands::RenameTreeItemAction, "RenameTreeItemAction", "Rename", nullptr, "Tree", Img::Rename, {}},
    {&TMainCommands::AutosortAction, "AutosortAction", "Autosort", "Autosort", "Tree", Img::Autosort, {}},
    {&TMainCommands::CollapseAction, "CollapseAction", "Collapse All", "Collapse All", "Tree", Img::CollapseAll, {}},
    {&TMainCommands::ExpandAction, "ExpandAction", "Expand All", "Expand All", "Tree", Img::ExpandAll, {}},
    {&TMainCommands::AddGlobalAction, "AddGlobalAction", "Add", "Add", "Tree", Img::Add, {}},
    {&TMainCommands::AddFolderAction, "AddFolderAction", "Add Folder", "Add Folder", "Tree", Img::AddFolder, {}},
    {&TMainCommands::AddAction, "AddAction", "Add Document", "Add Document", "Tree", Img::Add, {}},
    {&TMainCommands::AddNoteAction, "AddNoteAction", "Add Note", "Add Note", "Tree", Img::AddNote, QKeySequence(Qt::Key_Insert)},
    {&TMainCommands::AddContactAction, "AddContactAction", "Add Contact", "Add Contact", "Tree", Img::AddContact, {}},
    {&TMainCommands::AddBookmarkAction, "AddBookmarkAction", "Add Bookmark", "Add Bookmark", "Tree", Img::AddBookmark, {}},
    {&TMainCommands::DeleteAction, "DeleteAction", "Delete", "Delete", "Tree", Img::Delete, {}},
    {&TMainCommands::RenameAction, "RenameAction", "Rename", "Rename", "Tree", Img::Rename, QKeySequence(Qt::Key_F2)},
    {&TMainCommands::MoveUpAction, "MoveUpAction", "Move Up", "Move Up", "Tree", Img::MoveUp, {}},
    {&TMainCommands::MoveDownAction, "MoveDownAction", "Move Down", "Move Down", "Tree", Img::MoveDown, {}},
    {&TMainCommands::EmptyRecycleBinAction, "EmptyRecycleBinAction", "Empty Recycle Bin", "Empty Recycle Bin", "Tree", Img::EmptyRecycleBin, {}},
    {&TMainCommands::DatabaseManagerAction, "DatabaseManagerAction", "Database Manager", "Database Manager", "Database", Img::Database, {}},
    {&TMainCommands::NewDatabaseAction, "NewDatabaseAction", "New", "New", "Database", Img::Database, {}},
    {&TMainCommands::AddDatabaseAction, "AddDatabaseAction", "Add", "Add", "Database", Img::Add, {}},
    {&TMainCommands::DeleteDatabaseAction, "DeleteDatabaseAction", "Delete", "Delete", "Database", Img::Delete, {}},
    {&TMainCommands::CompressAction, "CompressAction", "Compress", "Compress", "Database", Img::Compress, {}},
    {&TMainCommands::BackupAction, "BackupAction", "Backup", "Backup", "Database", Img::Backup, {}},
    {&TMainCommands::RestoreAction, "RestoreAction", "Restore", "Restore", "Database", Img::Restore, {}},
    {&TMainCommands::BackAction, "BackAction", "Back", "Back", "IE", Img::Back, QKeySequence(Qt::ALT | Qt::Key_Left)},
    {&TMainCommands::ForwardAction, "ForwardAction", "Forward", "Forward", "IE", Img::Forward, QKeySequence(Qt::ALT | Qt::Key_Right)},
    {&TMainCommands::StopAction, "StopAction", "Stop", "Stop", "IE", Img::Stop, QKeySequence(Qt::Key_Escape)},
    {&TMainCommands::RefreshAction, "RefreshAction", "Refresh", "Refresh", "IE", Img::Refresh, QKeySequence(Qt::CTRL | Qt::Key_R)},
    {&TMainCommands::HomeAction, "HomeAction", "Home", "Home", "IE", Img::Home, {}},
    {&TMainCommands::ShellAction, "ShellAction", "IE", "External view", "IE", Img::ExternalView, {}},
    {&TMainCommands::IESaveAction, "IESaveAction", "Save", "Save", "IE", Img::Save, QKeySequence(Qt::CTRL | Qt::Key_S)},
    {&TMainCommands::IEPrintAction, "IEPrintAction", "Print", "Print", "IE", Img::Print, QKeySequence(Qt::CTRL | Qt::Key_P)},
    {&TMainCommands::QuickPersonalPhoneAction, "QuickPersonalPhoneAction", "Personal Phone", "Personal Phone", "Quick", Img::Phone, {}},
    {&TMainCommands::QuickPersonalMobileAction, "QuickPersonalMobileAction", "Personal Mobile", "Personal Mobile", "Quick", Img::Mobile, {}},
    {&TMainCommands::QuickPersonalEmailAction, "QuickPersonalEmailAction", "Personal E-mail", "Personal E-mail", "Quick", Img::Email, {}},
    {&TMainCommands::QuickPersonalWebAction, "QuickPersonalWebAction", "Personal Web", "Personal Web", "Quick", Img::Web, {}},
    {&TMainCommands::QuickBusinessPhoneAction, "QuickBusinessPhoneAction", "Business Phone", "Business Phone", "Quick", Img::Phone, {}},
    {&TMainCommands::QuickBusinessMobileAction, "QuickBusinessMobileAction", "Business Mobile", "Business Mobile", "Quick", Img::Mobile, {}},
    {&TMainCommands::QuickBusinessEmailAction, "QuickBusinessEmailAction", "Business Email", "Business Email", "Quick", Img::Email, {}},
    {&TMainCommands::QuickBusinessWebAction, "QuickBusinessWebAction", "Business Web", "Business Web", "Quick", Img::Web, {}},
    {&TMainCommands::InsertDateAction, "InsertDateAction", "Date", nullptr, "Notebook", -1, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_D)},
    {&TMainCommands::InsertTimeAction, "InsertTimeAction", "Time", nullptr, "Notebook", -1, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_T)},
    {&TMainCommands::WordWebAction, "WordWebAction", "&WordWeb...", nullptr, "", -1, QKeySequence(Qt::CTRL | Qt::Key_F11)},
    {&TMainCommands::CalcAction, "CalcAction", "Calculator", nullptr, "", Img::Calculator, {}},
    {&TMainCommands::ExplorerAction, "ExplorerAction", "Explore", nullptr, "", -1, {}},
    {&TMainCommands::DialerAction, "DialerAction", "Phone Dialer", nullptr, "", -1, {}},
    {&TMainCommands::CalendarAction, "CalendarAction", "Calendar", "Calendar", "Tools", Img::Calendar, {}},
    {&TMainCommands::PropertiesAction, "PropertiesAction", "Document Properties", "Document Properties", "Tree", Img::Properties, {}},
    {&TMainCommands::SetPasswordAction, "SetPasswordAction", "Set Password", "Set Password", "Tree", Img::SetPassword, {}},
    {&TMainCommands::FindAction, "FindAction", "Search", "Find", "Tools", Img::Search, QKeySequence(Qt::CTRL | Qt::Key_F)},
    {&TMainCommands::ImportOutlookContactsAction, "ImportOutlookContactsAction", "Import Contacts from Comma Separated File",
     "Import Contacts from Comma Separated File", "Import", Img::Import, {}},
    {&TMainCommands::TreePadImportAction, "TreePadImportAction", "Import Notes from TreePad File", "Import Notes from TreePad File",
     "Import", Img::Import, {}},
    {&TMainCommands::KeyNoteImportAction, "KeyNoteImportAction", "Import Notes from KeyNote File", "Import Notes from KeyNote File",
     "Import", Img::Import, {}},
    {&TMainCommands::ImportIEBookmarksAction, "ImportIEBookmarksAction", "Import Bookmarks from Internet Explorer",
     "Import Bookmarks from Internet Explorer", "Import", Img::Import, {}},
    {&TMainCommands::ExportIEBookmarksAction, "ExportIEBookmarksAction", "Export Bookmarks into Internet Explorer",
     "Export Bookmarks into Internet Explorer", "Export", Img::Export, {}},
    {&TMainCommands::SyncBookmarksAction, "SyncBookmarksAction", "Synchronize bookmarks with Internet Explorer",
     "Synchronize bookmarks with Internet Explorer", "Export", Img::Export, {}},
    {&TMainCommands::OptionsAction, "OptionsAction", "Options...", "Options", "Tools", Img::Options, {}},
    {&TMainCommands::TipOfTheDayAction, "TipOfTheDayAction", "&Tip of the Day", "Tip of the Day", "Help", Img::TipOfTheDay, {}},
    {&TMainCommands::AboutAction, "AboutAction", "About...", "About", "Help", Img::About, {}},
};
// clang-format on
// A command added to or lost from the table shows here.
constexpr std::size_t MainCommandCount = 70;
// std::size counts the rows at compile time. Only the total is checked, so two rows pointing at
// the same member, with some member left without a row, would still pass if the count stayed 70.
static_assert(std::size(ActionSpecs) == MainCommandCount, "the main window has seventy commands");

// Takes a QWidget so one helper serves the menus, the menu bar and the toolbars alike. The
// separator is parented to that widget and returned so callers can hide it, name it or keep it in
// Menus.
QAction *addSeparator(QWidget *menu)
{
    auto *separator = new QAction(menu);
    separator->setSeparator(true);
    menu->addAction(separator);
    return separator;
}
}  // namespace

// Builds one TAction per row of ActionSpecs, in table order, and stores each through its member
// pointer into Commands. CreateMenus reads those fields (it calls objectName() on several), so
// this must run first.
void TMainForm::CreateActions()
{
    for (const ActionSpec &spec : ActionSpecs) {
        // Every action is created with ActionList in its constructor, and the loop below also adds
        // it to the window itself.
        auto *action = new TAction(QString::fromLatin1(spec.Name), QString::fromUtf8(spec.Caption), ActionList);
        // Rows with a null hint, such as CardfileImportAction or the Insert Date and Time
        // commands, get no tooltip from this table.
        if (spec.Hint)
            action->setToolTip(QString::fromUtf8(spec.Hint));
        action->Category = QString::fromLatin1(spec.Category);
        // Kept even when -1, because the toolbar code in CreateMenus looks up a second icon with
        // this same number.
        action->ImageIndex = spec.Image;
        // The guard keeps a -1 row from ever reaching ImageList->Icon; such commands (ViewAction,
        // InsertDateAction and others) simply show no icon.
        if (spec.Image >= 0)
            action->setIcon(ImageList->Icon(spec.Image));
        // An empty sequence means no shortcut, e.g. ExitAction; AddNoteAction instead gets Insert
        // and RenameAction gets F2.
        if (!spec.Shortcut.isEmpty()) {
            action->setShortcut(spec.Shortcut);
            // WindowShortcut makes the key fire while focus is anywhere inside this top-level
            // window, not only in the widget that shows the action.
            action->setShortcutContext(Qt::WindowShortcut);
        }
        // In Qt an action's shortcut only fires while the action sits on a visible widget. The
        // Edit, View and Insert menus are hidden, so without this line Ctrl+Alt+D, Ctrl+Alt+N and
        // the other keys would not work.
        addAction(action);  // the window owns the shortcut, whatever the menus show
        // Every row writes exactly one field; ActionSpecs holds seventy rows, so seventy fields
        // are set.
        Commands.*spec.Member = action;
    }
    // A checkable action flips its own check mark each time it is triggered, so menus show
    // Autosort as a toggle with no extra code.
    Commands.AutosortAction->setCheckable(true);
    // The view commands run nothing; the pane switch sets their check marks,
    // so a shortcut or a click that toggles one puts its mark back.
    for (TAction *TMainCommands::*member :
         {&TMainCommands::NotebookAction, &TMainCommands::ContactBookAction, &TMainCommands::OrganizerAction,
          &TMainCommands::BookmarkManagerAction, &TMainCommands::TrayNotebookAction,
          &TMainCommands::TrayContactBookAction, &TMainCommands::TrayOrganizerAction,
          &TMainCommands::TrayBookmarkManagerAction}) {
        // Member pointers let one list name both the View menu commands and the tray copies.
        TAction *command = Commands.*member;
        // Checkable so the menus can draw the mark that names the current pane.
        command->setCheckable(true);
        // Qt flips a checkable action's state before it emits triggered with the new state, and
        // this handler restores the old one. Worked case: the mark is off; a click turns it on and
        // emits triggered(true); the handler sets it back to off. setChecked called from code
        // emits toggled, not triggered, so the pane switch can still set the mark without looping
        // back here. Passing command as the context drops the connection when the action is
        // destroyed.
        connect(command, &QAction::triggered, command, [command](bool checked) { command->setChecked(!checked); });
    }
    // Checked once, at creation. WordWeb stays disabled unless TThesaurus::FindInstalled() returns
    // a non-empty string, and nothing in this code enables it again later.
    Commands.WordWebAction->setEnabled(!TThesaurus::FindInstalled().isEmpty());
}

// Builds the menu bar submenus, the tree toolbar, the tree pop-up menu and the tray menu from the
// actions in Commands, and keeps the items that later code shows, hides or fills in Menus. Many
// commands appear in several places: one action bound to a menu item, a toolbar item and a pop-up
// item gets its enabled state and check mark in all of them at once.
void TMainForm::CreateMenus()
{
    // Each call creates a TMenuItem bound to the command, parents it to the target widget and
    // appends it at the end. The item is returned so the caller can store it or change its
    // caption.
    auto item = [this](const QString &name, QAction *command, QWidget *menu) {
        auto *menuItem = new TMenuItem(name, command, menu);
        menu->addAction(menuItem);
        return menuItem;
    };
    // Attaches the new submenu only when the parent is a QMenu or a QMenuBar. With any other
    // parent the submenu is created but placed nowhere.
    auto submenu = [](const QString &name, const QString &caption, QWidget *parent) {
        auto *menu = new TSubmenuItem(name, caption, parent);
        if (auto *owner = qobject_cast<QMenu *>(parent))
            owner->addMenu(menu);
        else if (auto *bar = qobject_cast<QMenuBar *>(parent))
            bar->addMenu(menu);
        // Returned either way, so callers can fill it before or after it is attached.
        return menu;
    };

    // File
    Menus.FileMenuItem = submenu(QStringLiteral("FileMenuItem"), tr("&File"), MainMenu);
    item(QStringLiteral("DatabaseManagerMenuItem"), Commands.DatabaseManagerAction, Menus.FileMenuItem);
    addSeparator(Menus.FileMenuItem);
    // Created without a command, so it runs nothing until FillRichTextMenus connects it to the
    // note page's export action.
    Menus.RichTextExportMenuItem =
        new TMenuItem(QStringLiteral("RichTextExportMenuItem"), QStringLiteral("Export"), Menus.FileMenuItem);
    // Disabled and hidden here; FillRichTextMenus enables it only when the note page has an
    // rvActionExport action, and nothing shown here makes it visible.
    Menus.RichTextExportMenuItem->setEnabled(false);
    Menus.RichTextExportMenuItem->setVisible(false);
    Menus.FileMenuItem->addAction(Menus.RichTextExportMenuItem);
    // Kept in Menus, and hidden with the export item, so the File menu shows no doubled separator
    // while the item is hidden.
    Menus.RichTextExportSeparator = addSeparator(Menus.FileMenuItem);
    Menus.RichTextExportSeparator->setVisible(false);
    Menus.ImportSubmenuItem =
        submenu(QStringLiteral("ImportSubmenuItem"), QStringLiteral("Import"), Menus.FileMenuItem);
    Menus.ImportNotesSubmenuItem =
        submenu(QStringLiteral("ImportNotesSubmenuItem"), QStringLiteral("Notes"), Menus.ImportSubmenuItem);
    // TreePadMenuItem2 and KeyNoteMenuItem2 are kept in Menus, unlike most items that are only
    // created and attached.
    Menus.TreePadMenuItem2 =
        item(QStringLiteral("TreePadMenuItem2"), Commands.TreePadImportAction, Menus.ImportNotesSubmenuItem);
    Menus.KeyNoteMenuItem2 =
        item(QStringLiteral("KeyNoteMenuItem2"), Commands.KeyNoteImportAction, Menus.ImportNotesSubmenuItem);
    Menus.ImportContactsSubmenuItem =
        submenu(QStringLiteral("ImportContactsSubmenuItem"), QStringLiteral("Contacts"), Menus.ImportSubmenuItem);
    // The caption is set on the item after it is bound to ImportOutlookContactsAction, so this
    // entry shows its own shorter text instead of the command's caption.
    item(QStringLiteral("ImportContactsMenuItem"), Commands.ImportOutlookContactsAction,
         Menus.ImportContactsSubmenuItem)
        ->SetCaption(QStringLiteral("Import Contacts from *.csv File"));
    Menus.ImportBookmarksSubmenuItem =
        submenu(QStringLiteral("ImportBookmarksSubmenuItem"), QStringLiteral("Bookmarks"), Menus.ImportSubmenuItem);
    Menus.TBXItem7 =
        item(QStringLiteral("TBXItem7"), Commands.ImportIEBookmarksAction, Menus.ImportBookmarksSubmenuItem);
    // Unlike the other separators in this menu, this one gets an object name and is kept in Menus.
    Menus.Separator2 = addSeparator(Menus.FileMenuItem);
    Menus.Separator2->setObjectName(QStringLiteral("Separator2"));
    Menus.ExportSubmenuItem =
        submenu(QStringLiteral("ExportSubmenuItem"), QStringLiteral("Export"), Menus.FileMenuItem);
    Menus.ExportNotesSubmenuItem =
        submenu(QStringLiteral("ExportNotesSubmenuItem"), QStringLiteral("Notes"), Menus.ExportSubmenuItem);
    Menus.ExportContactsSubmenuItem =
        submenu(QStringLiteral("ExportContactsSubmenuItem"), QStringLiteral("Contacts"), Menus.ExportSubmenuItem);
    // The Notes and Contacts export submenus get no items. Their entry in the File > Export menu
    // is their menuAction, which is why that action is the one disabled; SetItemVisible then hides
    // them.
    for (TSubmenuItem *empty : {Menus.ExportNotesSubmenuItem, Menus.ExportContactsSubmenuItem}) {
        empty->menuAction()->setEnabled(false);
        empty->SetItemVisible(false);
    }
    Menus.ExportBookmarksSubmenuItem =
        submenu(QStringLiteral("ExportBookmarksSubmenuItem"), QStringLiteral("Bookmarks"), Menus.ExportSubmenuItem);
    // Only the bookmarks branch of Export has a command behind it.
    Menus.ExportBookmarksMenuItem = item(QStringLiteral("ExportBookmarksMenuItem"), Commands.ExportIEBookmarksAction,
                                         Menus.ExportBookmarksSubmenuItem);
    addSeparator(Menus.FileMenuItem);
    item(QStringLiteral("CompressMenuItem"), Commands.CompressAction, Menus.FileMenuItem);
    item(QStringLiteral("BackupMenuItem"), Commands.BackupAction, Menus.FileMenuItem);
    item(QStringLiteral("RestoreMenuItem"), Commands.RestoreAction, Menus.FileMenuItem);
    addSeparator(Menus.FileMenuItem);
    // Exit is the last entry, after the database upkeep commands.
    item(QStringLiteral("ExitMenuItem"), Commands.ExitAction, Menus.FileMenuItem);

    // Tree
    Menus.TreeMenuItem = submenu(QStringLiteral("TreeMenuItem"), tr("&Tree"), MainMenu);
    item(QStringLiteral("AddFolderMenuItem"), Commands.AddFolderAction, Menus.TreeMenuItem);
    // The menu item for Add Note is kept in Menus; its command has the Insert key as its shortcut.
    Menus.TBXItem18 = item(QStringLiteral("TBXItem18"), Commands.AddNoteAction, Menus.TreeMenuItem);
    item(QStringLiteral("AddContactMenuItem"), Commands.AddContactAction, Menus.TreeMenuItem);
    Menus.TBXItem16 = item(QStringLiteral("TBXItem16"), Commands.AddBookmarkAction, Menus.TreeMenuItem);
    // Add Document, Add Subfolder and Add Subitem are created but stay hidden by the loop below.
    Menus.AddMenuItem2 = item(QStringLiteral("AddMenuItem2"), Commands.AddAction, Menus.TreeMenuItem);
    // This item and the next have no command; they only carry a caption.
    Menus.AddSubfolder3 =
        new TMenuItem(QStringLiteral("AddSubfolder3"), QStringLiteral("Add Subfolder"), Menus.TreeMenuItem);
    Menus.AddChildMenuItem2 =
        new TMenuItem(QStringLiteral("AddChildMenuItem2"), QStringLiteral("Add Subitem"), Menus.TreeMenuItem);
    // All three hidden items are appended to the Tree menu, after the four visible Add items.
    for (TMenuItem *hidden : {Menus.AddMenuItem2, Menus.AddSubfolder3, Menus.AddChildMenuItem2}) {
        hidden->setVisible(false);
        Menus.TreeMenuItem->addAction(hidden);
    }
    item(QStringLiteral("DeleteMenuItem"), Commands.DeleteAction, Menus.TreeMenuItem);
    item(QStringLiteral("RenameMenuItem"), Commands.RenameAction, Menus.TreeMenuItem);
    addSeparator(Menus.TreeMenuItem);
    item(QStringLiteral("CollapseMenuItem"), Commands.CollapseAction, Menus.TreeMenuItem);
    item(QStringLiteral("ExpandMenuItem"), Commands.ExpandAction, Menus.TreeMenuItem);
    // AutosortAction was made checkable in CreateActions, so this entry shows a check mark.
    item(QStringLiteral("AutosortMenuItem"), Commands.AutosortAction, Menus.TreeMenuItem);
    // The separator is hidden and kept in Menus, but the Move Up and Move Down items placed after
    // it are not hidden here.
    Menus.TreeMoveSeparator = addSeparator(Menus.TreeMenuItem);
    Menus.TreeMoveSeparator->setVisible(false);
    item(QStringLiteral("MoveUpMenuItem"), Commands.MoveUpAction, Menus.TreeMenuItem);
    item(QStringLiteral("MoveDownMenuItem"), Commands.MoveDownAction, Menus.TreeMenuItem);
    addSeparator(Menus.TreeMenuItem);
    item(QStringLiteral("SetPasswordMenuItem"), Commands.SetPasswordAction, Menus.TreeMenuItem);
    addSeparator(Menus.TreeMenuItem);
    item(QStringLiteral("PropertiesMenuItem"), Commands.PropertiesAction, Menus.TreeMenuItem);
    // Empty Recycle Bin is the last entry in the Tree menu.
    item(QStringLiteral("EmptyRecycleBinMenuItem"), Commands.EmptyRecycleBinAction, Menus.TreeMenuItem);

    // The note page's menus: hidden, their commands live on through shortcuts.
    Menus.EditMenuItem2 = submenu(QStringLiteral("EditMenuItem2"), tr("&Edit"), MainMenu);
    item(QStringLiteral("WordWeb1"), Commands.WordWebAction, Menus.EditMenuItem2);
    Menus.ViewMenuItem2 = submenu(QStringLiteral("ViewMenuItem2"), tr("&View"), MainMenu);
    // Each view item is named from its command's object name followed by "MenuItem".
    for (TAction *command : {Commands.NotebookAction, Commands.ContactBookAction, Commands.OrganizerAction,
                             Commands.BookmarkManagerAction})
        item(command->objectName() + QStringLiteral("MenuItem"), command, Menus.ViewMenuItem2);
    Menus.FontMenuItem2 = submenu(QStringLiteral("FontMenuItem2"), tr("F&ont"), MainMenu);
    Menus.ParagraphMenuItem = submenu(QStringLiteral("ParagraphMenuItem"), tr("&Paragraph"), MainMenu);
    Menus.FormatMenuItem = submenu(QStringLiteral("FormatMenuItem"), tr("F&ormat"), MainMenu);
    Menus.Insert1 = submenu(QStringLiteral("Insert1"), tr("&Insert"), MainMenu);
    item(QStringLiteral("InsertDateMenuItem"), Commands.InsertDateAction, Menus.Insert1);
    item(QStringLiteral("InsertTimeMenuItem"), Commands.InsertTimeAction, Menus.Insert1);
    Menus.Table1 = submenu(QStringLiteral("Table1"), tr("T&able"), MainMenu);
    // The seven menus stay on the menu bar but are hidden; FillRichTextMenus fills the empty ones
    // later.
    for (TSubmenuItem *menu : {Menus.EditMenuItem2, Menus.ViewMenuItem2, Menus.FontMenuItem2, Menus.ParagraphMenuItem,
                               Menus.FormatMenuItem, Menus.Insert1, Menus.Table1})
        menu->SetItemVisible(false);

    // Tools
    Menus.ToolsMenuItem = submenu(QStringLiteral("ToolsMenuItem"), tr("T&ools"), MainMenu);
    item(QStringLiteral("CalendarMenuItem"), Commands.CalendarAction, Menus.ToolsMenuItem);
    addSeparator(Menus.ToolsMenuItem);
    // TBXItem1, TBXItem2 and TBXItem3 are kept in Menus, and the loop below hides them together
    // with the separator after them and the Today item.
    Menus.TBXItem1 = item(QStringLiteral("TBXItem1"), Commands.CalcAction, Menus.ToolsMenuItem);
    Menus.TBXItem2 = item(QStringLiteral("TBXItem2"), Commands.ExplorerAction, Menus.ToolsMenuItem);
    Menus.TBXItem3 = item(QStringLiteral("TBXItem3"), Commands.DialerAction, Menus.ToolsMenuItem);
    Menus.ToolsDialerSeparator = addSeparator(Menus.ToolsMenuItem);
    Menus.ShowAlarmsMenuItem =
        item(QStringLiteral("ShowAlarmsMenuItem"), Commands.ShowAlarmsAction, Menus.ToolsMenuItem);
    // The list mixes TMenuItem pointers with a plain QAction separator, so its element type must
    // be spelled out; a bare braced list could not deduce one type.
    for (QAction *hidden : std::initializer_list<QAction *>{Menus.TBXItem1, Menus.TBXItem2, Menus.TBXItem3,
                                                            Menus.ToolsDialerSeparator, Menus.ShowAlarmsMenuItem})
        hidden->setVisible(false);
    // FindMenuItem2 holds FindAction, whose shortcut is Ctrl+F.
    Menus.FindMenuItem2 = item(QStringLiteral("FindMenuItem2"), Commands.FindAction, Menus.ToolsMenuItem);
    addSeparator(Menus.ToolsMenuItem);
    item(QStringLiteral("OptionsMenuItem"), Commands.OptionsAction, Menus.ToolsMenuItem);
    addSeparator(Menus.ToolsMenuItem);
    // The Language submenu is created empty and given a plain caption rather than a tr() one.
    Menus.LanguageSubmenuItem =
        submenu(QStringLiteral("LanguageSubmenuItem"), QStringLiteral("Language"), Menus.ToolsMenuItem);

    // Help
    Menus.HelpMenuItem = submenu(QStringLiteral("HelpMenuItem"), tr("&Help"), MainMenu);
    item(QStringLiteral("HelpMenuItem1"), Commands.HelpAction, Menus.HelpMenuItem);
    // No command behind this item; it only carries its caption.
    Menus.HomepageMenuItem2 =
        new TMenuItem(QStringLiteral("HomepageMenuItem2"), QStringLiteral("Visit Hompage"), Menus.HelpMenuItem);
    Menus.HelpMenuItem->addAction(Menus.HomepageMenuItem2);
    item(QStringLiteral("TipOfTheDayMenuItem"), Commands.TipOfTheDayAction, Menus.HelpMenuItem);
    addSeparator(Menus.HelpMenuItem);
    item(QStringLiteral("AboutMenuItem"), Commands.AboutAction, Menus.HelpMenuItem);

    // Tree toolbar
    item(QStringLiteral("AddFolderItem"), Commands.AddFolderAction, TreeViewToolbar);
    Menus.AddNoteItem = item(QStringLiteral("AddNoteItem"), Commands.AddNoteAction, TreeViewToolbar);
    item(QStringLiteral("AddContactItem"), Commands.AddContactAction, TreeViewToolbar);
    Menus.AddBookmarkItem = item(QStringLiteral("AddBookmarkItem"), Commands.AddBookmarkAction, TreeViewToolbar);
    addSeparator(TreeViewToolbar);
    item(QStringLiteral("DeleteItem"), Commands.DeleteAction, TreeViewToolbar);
    addSeparator(TreeViewToolbar);
    item(QStringLiteral("CalendarItem"), Commands.CalendarAction, TreeViewToolbar);
    addSeparator(TreeViewToolbar);
    item(QStringLiteral("FindItem"), Commands.FindAction, TreeViewToolbar);
    // Gives each toolbar item a second icon from ToolbarImageList, by the ImageIndex that
    // CreateActions stored. Separators fail the cast and are skipped. Every command placed on this
    // toolbar has an index of 0 or more, e.g. FindItem → FindAction → Img::Search. The static_cast
    // counts on each bound command being a TAction.
    for (QAction *toolItem : TreeViewToolbar->actions())
        if (auto *menuItem = qobject_cast<TMenuItem *>(toolItem); menuItem && menuItem->Command())
            menuItem->SetIcon(ToolbarImageList->Icon(static_cast<TAction *>(menuItem->Command())->ImageIndex));

    // Tree pop-up menu
    for (TAction *command : {Commands.AddFolderAction, Commands.AddNoteAction, Commands.AddContactAction,
                             Commands.AddBookmarkAction, Commands.DeleteAction, Commands.RenameAction})
        item(QStringLiteral("Popup") + command->objectName(), command, PopupMenu);
    addSeparator(PopupMenu);
    for (TAction *command : {Commands.CollapseAction, Commands.ExpandAction, Commands.AutosortAction})
        item(QStringLiteral("Popup") + command->objectName(), command, PopupMenu);
    // The move separator and the Move Up and Move Down items are kept in Menus and hidden by the
    // loop below.
    Menus.PopupMoveSeparator = addSeparator(PopupMenu);
    Menus.PopupMoveUpItem = item(QStringLiteral("PopupMoveUpItem"), Commands.MoveUpAction, PopupMenu);
    Menus.PopupMoveDownItem = item(QStringLiteral("PopupMoveDownItem"), Commands.MoveDownAction, PopupMenu);
    for (QAction *hidden :
         std::initializer_list<QAction *>{Menus.PopupMoveSeparator, Menus.PopupMoveUpItem, Menus.PopupMoveDownItem})
        hidden->setVisible(false);
    addSeparator(PopupMenu);
    item(QStringLiteral("PopupSetPasswordItem"), Commands.SetPasswordAction, PopupMenu);
    addSeparator(PopupMenu);
    item(QStringLiteral("PopupPropertiesItem"), Commands.PropertiesAction, PopupMenu);
    item(QStringLiteral("PopupEmptyRecycleBinItem"), Commands.EmptyRecycleBinAction, PopupMenu);

    // Tray menu
    Menus.TrayDatabaseManagerItem =
        item(QStringLiteral("TrayDatabaseManagerItem"), Commands.DatabaseManagerAction, TrayPopupMenu);
    Menus.TraySeparator = addSeparator(TrayPopupMenu);
    Menus.TrayDatabaseManagerItem->setVisible(false);
    Menus.TraySeparator->setVisible(false);
    item(QStringLiteral("TrayExitItem"), Commands.ExitAction, TrayPopupMenu);
}

namespace {

// The note page's commands on the main window's menus, by menu; an empty
// name is a separator.
const char *const EditCommands[] = {"rvActionUndo",
                                    "rvActionRedo",
                                    "",
                                    "rvActionCut",
                                    "rvActionCopy",
                                    "rvActionPaste",
                                    "rvActionPasteSpecial",
                                    "",
                                    "rvActionSelectAll",
                                    "",
                                    "rvActionFind",
                                    "rvActionFindNext",
                                    "rvActionReplace",
                                    ""};
// A blank name becomes a separator only after at least one item has been inserted since the last
// one, so a leading blank or two blanks in a row add nothing.
const char *const FontCommands[] = {"rvActionFontEx",
                                    "rvActionFonts",
                                    "",
                                    "rvActionFontBold",
                                    "rvActionFontItalic",
                                    "rvActionFontUnderline",
                                    "rvActionFontStrikeout",
                                    "rvActionFontOverline",
                                    "rvActionFontAllCaps",
                                    "",
                                    "rvActionFontGrow",
                                    "rvActionFontShrink",
                                    "rvActionFontGrowOnePoint",
                                    "rvActionFontShrinkOnePoint",
                                    "",
                                    "rvActionFontColor",
                                    "rvActionFontBackColor"};
// The three line-spacing entries are looked up by the names exactly as written here.
const char *const ParagraphCommands[] = {"rvActionAlignLeft",
                                         "rvActionAlignCenter",
                                         "rvActionAlignRight",
                                         "rvActionAlignJustify",
                                         "",
                                         "rvActionLineSpacing1001",
                                         "rvActionLineSpacing1501",
                                         "rvActionLineSpacing2001",
                                         "",
                                         "rvActionIndentInc",
                                         "rvActionIndentDec",
                                         "",
                                         "rvActionParaBullets",
                                         "rvActionParaNumbering",
                                         "rvActionParaList",
                                         "",
                                         "rvActionParagraph",
                                         "rvActionParaBorder",
                                         "rvActionParaColor"};
// rvActionBackground is not looked up in RichViewActions; FillMenu takes it from a field of
// NotesForm.
const char *const FormatCommands[] = {
    "rvActionBackground", "rvActionColor", "rvActionFillColor", "", "rvActionWordWrap", "", "rvActionItemProperties"};
// The trailing blank puts a separator between these commands and the Date and Time items that
// CreateMenus already placed in this menu.
const char *const InsertCommands[] = {"rvActionInsertPicture",
                                      "rvActionInsertTable",
                                      "rvActionInsertHyperlink",
                                      "rvActionInsertSymbol",
                                      "rvActionInsertHLine",
                                      "rvActionInsertFile",
                                      "",
                                      "rvActionInsertPageBreak",
                                      "rvActionRemovePageBreak",
                                      ""};
// rvActionInsertTable also appears in InsertCommands, so one action is shown in two menus.
const char *const TableCommands[] = {"rvActionInsertTable",
                                     "",
                                     "rvActionTableInsertRowsAbove",
                                     "rvActionTableInsertRowsBelow",
                                     "rvActionTableInsertColLeft",
                                     "rvActionTableInsertColRight",
                                     "",
                                     "rvActionTableDeleteRows",
                                     "rvActionTableDeleteCols",
                                     "rvActionTableDeleteTable",
                                     "",
                                     "rvActionTableSelectTable",
                                     "rvActionTableSelectRows",
                                     "rvActionTableSelectCols",
                                     "rvActionTableSelectCell",
                                     "",
                                     "rvActionTableMergeCells",
                                     "rvActionTableSplitCells",
                                     "",
                                     "rvActionTableCellVAlignTop",
                                     "rvActionTableCellVAlignMiddle",
                                     "rvActionTableCellVAlignBottom",
                                     "rvActionTableCellVAlignDefault",
                                     "",
                                     "rvActionTableCellLeftBorder",
                                     "rvActionTableCellRightBorder",
                                     "rvActionTableCellTopBorder",
                                     "rvActionTableCellBottomBorder",
                                     "rvActionTableCellAllBorders",
                                     "rvActionTableCellNoBorders",
                                     "",
                                     "rvActionTableGrid",
                                     "rvActionTableProperties"};

// Inserts one TMenuItem per name that resolves to an action, and turns blank names into separators
// between groups. N comes from the array's size, so each table is passed whole. Names with no
// action are skipped silently.
template <size_t N> void FillMenu(QMenu *menu, const char *const (&names)[N])
{
    // rvActionBackground comes from a field of NotesForm; every other name goes through
    // RichViewActions->Action. A null result means the name is skipped.
    auto command = [](const QString &name) -> QAction * {
        if (name == QLatin1String("rvActionBackground"))
            return NotesForm->rvActionBackground;
        return NotesForm->RichViewActions->Action(name);
    };
    // The note's commands go before what the menu already holds (WordWeb,
    // date and time), a separator between groups.
    QAction *before = menu->actions().isEmpty() ? nullptr : menu->actions().constFirst();
    QAction *separator = nullptr;
    bool group = false;
    for (const char *name : names) {
        const QString text = QString::fromLatin1(name);
        // A blank entry stands for a separator, never for an item.
        if (text.isEmpty()) {
            // group is set only by an inserted item, so a blank right after a skipped name or
            // after another blank adds no separator.
            if (group) {
                separator = new QAction(menu);
                separator->setSeparator(true);
                menu->insertAction(before, separator);
            }
            group = false;
            continue;
        }
        // A missing action leaves both group and separator as they were.
        if (QAction *target = command(text)) {
            // Each item is named from its command's name plus "MenuItem", e.g.
            // "rvActionCutMenuItem".
            menu->insertAction(before, new TMenuItem(text + QStringLiteral("MenuItem"), target, menu));
            group = true;
            // An item now follows the last separator, so that separator is no longer trailing.
            separator = nullptr;
        }
    }
    // A trailing separator is removed only when the menu was empty before. Worked case for Format:
    // if rvActionItemProperties is not found, the separator after WordWrap ends the menu and is
    // removed; in Edit the trailing separator stays, dividing the new commands from WordWeb.
    if (separator && !before)
        menu->removeAction(separator);
}

}  // namespace

// Fills the hidden rich-text menus from the note page's actions and connects the File menu's
// export item. A call made before NotesForm exists returns and can simply be repeated later.
void TMainForm::FillRichTextMenus()
{
    // Once, when the note page is there to lend its commands.
    if (!NotesForm || !Menus.FontMenuItem2->actions().isEmpty())
        return;
    // Each table goes to its own menu; the Edit menu keeps its WordWeb entry below the inserted
    // commands.
    FillMenu(Menus.EditMenuItem2, EditCommands);
    FillMenu(Menus.FontMenuItem2, FontCommands);
    FillMenu(Menus.ParagraphMenuItem, ParagraphCommands);
    FillMenu(Menus.FormatMenuItem, FormatCommands);
    FillMenu(Menus.Insert1, InsertCommands);
    FillMenu(Menus.Table1, TableCommands);
    // The File menu's export item stays hidden, as the menus have it, but
    // runs the note's export wherever it is shown.
    if (QAction *exportCommand = NotesForm->RichViewActions->Action(QStringLiteral("rvActionExport"))) {
        Menus.RichTextExportMenuItem->setEnabled(true);
        // Triggering the menu item triggers the note's export action. exportCommand is the
        // receiver, so the connection ends if that action is destroyed.
        connect(Menus.RichTextExportMenuItem, &QAction::triggered, exportCommand, &QAction::trigger);
    }
}

// Registers every menu item and submenu below the window under its object name, with a type string
// and a setter that a language file can use. findChildren only sees objects that exist when it is
// called, so this must run after CreateMenus, and items FillRichTextMenus adds later are
// registered only if this runs after it too.
void TMainForm::RegisterComponents()
{
    // Menu and toolbar items: a language file sets caption and hint alike.
    for (TMenuItem *menuItem : findChildren<TMenuItem *>())
        Components.Register(menuItem->objectName(), QStringLiteral("TTBXItem"), [menuItem](const QString &text) {
            // One text serves as both caption and tooltip, so translated items show the same words
            // in both places.
            menuItem->SetCaption(text);
            menuItem->setToolTip(text);
        });
    for (TSubmenuItem *menu : findChildren<TSubmenuItem *>())
        Components.Register(menu->objectName(), QStringLiteral("TTBXSubmenuItem"), [menu](const QString &text) {
            menu->setTitle(text);
            menu->menuAction()->setToolTip(text);
        });
    // Registers the window itself as "MainForm" together with the Components collection filled
    // above.
    RegisterTranslatableWindow(QStringLiteral("MainForm"), this, &Components);
}
