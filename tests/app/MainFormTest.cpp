// The main window's start-up, settings, menus and closing, driven headless
// on a private home folder.
#include "app/MainFormFixture.h"
#include "platform/registry/Registry.h"
#include "store/Schema.h"
#include "support/CaseNames.h"
#include "support/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Collects what the user sees in a menu, menu bar or toolbar: the text of each visible action that
// is not a separator, cut at the first tab. So "Find\tCtrl+F" gives "Find", and a hidden item does
// not appear at all.
QStringList visibleCaptions(QWidget *menu)
{
    QStringList captions;
    for (QAction *action : menu->actions())
        if (action->isVisible() && !action->isSeparator())
            captions << action->text().section(QLatin1Char('\t'), 0, 0);
    return captions;
}

// A first run with no settings file. Defaults are taken in memory, and the sample database is
// created in the settings folder and opened. The window's placement is written only at exit.
TEST_F(MainFormTest, FirstRunStartsWithDefaultsAndWritesSettingsAtExit)
{
    TMainForm &form = Start();
    EXPECT_FALSE(TMainFormProbe{form}.Starting());
    EXPECT_EQ(form.size(), QSize(600, 450));
    EXPECT_FALSE(form.isMaximized());
    EXPECT_EQ(form.Splitter->sizes().value(1), 0);  // the editor pane opens by dragging
    EXPECT_FALSE(form.Session.Settings.XMinimize);
    EXPECT_TRUE(form.Session.Settings.MinimizeToTray);
    EXPECT_EQ(form.Session.Settings.RemindBirthday, 2);
    EXPECT_EQ(form.Session.Settings.SoundFile, "ding.wav");
    EXPECT_EQ(form.Session.Program.VersionText, "2.1");
    EXPECT_EQ(form.Session.Program.BuildText, "4100");
    ASSERT_EQ(form.Session.DatabaseList.Count(), 1u);
    EXPECT_EQ(form.Session.DatabaseList.Get(0).Path, "sample.mdb");
    EXPECT_EQ(form.Session.ActiveDatabasePath, "sample.mdb");
    EXPECT_TRUE(QFileInfo::exists(SettingsDir + "sample.mdb"));
    EXPECT_TRUE(form.Session.DatabaseOpen);
    EXPECT_EQ(form.Session.Settings.Language, "English");
    EXPECT_EQ(form.Session.Settings.LeadTimes[17], 43200);
    EXPECT_EQ(form.Session.Settings.LeadTimes[24], 1209600);
    // Setting returns "<missing>" for an absent key. So the start writes the Language key empty,
    // while the member reads English, as in the third LanguageChoiceTest case.
    EXPECT_EQ(Setting("General", "Language"), "");
    EXPECT_EQ(Setting("MainForm", "Width"), "<missing>");

    ExitAndDestroy();
    // The exit save writes the default 600 x 450 bounds, the closed-pane width and the flags.
    // Nothing of the placement was written before exit.
    EXPECT_EQ(Setting("MainForm", "Width"), "600");
    EXPECT_EQ(Setting("MainForm", "Height"), "450");
    EXPECT_EQ(Setting("MainForm", "Maximized"), "0");
    EXPECT_EQ(Setting("MainForm", "TreeViewWidth"), "597");
    EXPECT_EQ(Setting("General", "Mode"), "0");
    EXPECT_EQ(Setting("General", "Autosort"), "1");
    EXPECT_NE(Setting("MainForm", "Left"), "<missing>");
    // Messages holds the message boxes the fixture recorded: a clean first run shows none.
    EXPECT_TRUE(Messages.empty());
}

// The count of a damaged or hand-edited settings file neither hangs the start
// nor leaves it with nothing open and nothing said.
TEST_F(MainFormTest, DatabaseCountOnlyBoundsTheListOfDatabases)
{
    // Count is the stored DatabaseCount; Listed is what the list holds after the start. The file
    // names only Database0. So "3" or "2147483647" still lists only kept.mdb, "-1" falls back to
    // the sample database, and "0" lists nothing.
    const struct {
        const char *Count;
        QStringList Listed;
    } cases[] = {
        {"2147483647", {"kept.mdb"}}, {"1000000", {"kept.mdb"}}, {"3", {"kept.mdb"}},
        {"-1", {"sample.mdb"}},       {"1", {"kept.mdb"}},       {"0", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Count);
        WriteSettings(QByteArray("[General]\nLanguage=English\n[Databases]\nDatabaseCount=") + c.Count +
                      "\nDatabase0=kept.mdb\n");
        // The recorded boxes pile up across rounds; clearing them lets each case count its own.
        Messages.clear();
        // Start makes a new session and window, so no state from the round before is carried in.
        Start();
        QStringList listed;
        for (uint32_t i = 0; i < Form->Session.DatabaseList.Count(); ++i)
            listed << Form->Session.DatabaseList.Get(i).Path;
        EXPECT_EQ(listed, c.Listed);
        // Neither file exists: whatever is listed is reported.
        EXPECT_EQ(Messages.size(), c.Listed.isEmpty() ? 0u : 1u);
        // The exit save is overwritten by the next round's WriteSettings, so each case starts from
        // its own file.
        ExitAndDestroy();
    }
}

// The folder holds the database key and the data, whatever the umask.
TEST_F(MainFormTest, SettingsFolderAndItsFilesAreTheUsersAlone)
{
    // With a zero umask a file gets exactly the mode the program asks for. The modes checked below
    // therefore come from the program, not from the mask. The old mask is put back before any
    // assertion can end the test.
    const mode_t previous = umask(0);
    Start();
    ExitAndDestroy();
    umask(previous);
    const std::pair<QString, mode_t> expected[] = {
        {SettingsDir, 0700}, {IniPath(), 0600}, {SettingsDir + "sample.mdb", 0600}};
    for (const auto &[path, mode] : expected) {
        struct stat info {};
        ASSERT_EQ(stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
        // Masking with 0777 keeps only the permission bits, dropping the file-type bits that
        // st_mode also carries.
        EXPECT_EQ(info.st_mode & 0777, mode) << path.toStdString();
    }
}

TEST_F(MainFormTest, StoredPlacementIsRestoredAndMaximisedKeepsNormalBounds)
{
    // Maximised with stored normal bounds of 700 x 500 at 40,30, and Autosort turned off.
    WriteSettings("[MainForm]\nLeft=40\nTop=30\nWidth=700\nHeight=500\nTreeViewWidth=250\nMaximized=1\n"
                  "[General]\nLanguage=English\nAutosort=0\n");
    TMainForm &form = Start();
    EXPECT_TRUE(form.isMaximized());
    EXPECT_FALSE(form.Session.Settings.Autosort);
    EXPECT_FALSE(form.Commands.AutosortAction->isChecked());
    // normalGeometry keeps the bounds the window has when it is not maximised, so the stored size
    // survives the maximised start.
    EXPECT_EQ(form.normalGeometry().size(), QSize(700, 500));
    ExitAndDestroy();
    // Closed maximised: the normal bounds stay as they were.
    EXPECT_EQ(Setting("MainForm", "Width"), "700");
    EXPECT_EQ(Setting("MainForm", "Left"), "40");
    EXPECT_EQ(Setting("MainForm", "Maximized"), "1");
    EXPECT_EQ(Setting("General", "Autosort"), "0");
}

TEST_F(MainFormTest, GarbageAndOffScreenSettingsGiveTheDefaults)
{
    // Control bytes in a line outside any section, an off-screen position, a width that is no
    // number, a hexadecimal number, "true" for a flag, and an Autosort that is neither 0 nor 1.
    const QByteArray garbage = "\x01\x02 not an ini line\n[MainForm]\nLeft=-30000\nTop=-30000\nWidth=abc\n"
                               "[Options]\nRemindBirthday=0x0A\nXMinimize=true\nMinimizeToTray=0\n"
                               "TreeFontSize=huge\n[General]\nLanguage=English\nAutosort=2\n";
    WriteSettings(garbage);
    TMainForm &form = Start();
    // The off-screen position gives way to 10,10, and the unreadable width gives the default size.
    EXPECT_EQ(form.pos(), QPoint(10, 10));
    EXPECT_EQ(form.size(), QSize(600, 450));
    // The test expects the hexadecimal form "0x0A" to be read as 10.
    EXPECT_EQ(form.Session.Settings.RemindBirthday, 10);
    // "true" does not count as set for XMinimize, while a plain 0 turns MinimizeToTray off.
    EXPECT_FALSE(form.Session.Settings.XMinimize);
    EXPECT_FALSE(form.Session.Settings.MinimizeToTray);
    // Autosort=2 still reads as on.
    EXPECT_TRUE(form.Session.Settings.Autosort);
    ExitAndDestroy();
    QFile file(IniPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The exit save leaves the unreadable first line and the hexadecimal text as they stood. It
    // does not write back 10.
    EXPECT_TRUE(file.readAll().startsWith("\x01\x02 not an ini line\n[MainForm]\n"));
    EXPECT_EQ(Setting("Options", "RemindBirthday"), "0x0A");
}

// One start: three inputs (stored key, installer value, language file present), then what the
// setting, the member and the applied texts must be after it.
struct LanguageCase {
    const char *Stored;        // nullptr: no key
    const char *SetupValue;    // nullptr: no registry value
    const char *LanguageFile;  // file present in the Languages folder
    const char *Written;       // General/Language after start
    const char *Language;      // the member after start
    bool Loaded;               // the file's texts were applied
};

// Found by googletest through argument-dependent lookup to print a failing parameter. Only the
// three inputs are printed.
void PrintTo(const LanguageCase &c, std::ostream *out)
{
    auto text = [](const char *value) { return value ? value : "(none)"; };
    *out << "stored " << text(c.Stored) << ", setup " << text(c.SetupValue) << ", file " << text(c.LanguageFile);
}

// Builds the case name from its index and the three inputs joined with underscores, with "none"
// for null. For example, the second case passes 1 and "none_French_French".
std::string LanguageCaseName(const ::testing::TestParamInfo<LanguageCase> &info)
{
    auto text = [](const char *value) { return std::string(value ? value : "none"); };
    return CaseName(info.index,
                    text(info.param.Stored) + "_" + text(info.param.SetupValue) + "_" + text(info.param.LanguageFile));
}

class LanguageChoiceTest : public MainFormTest, public ::testing::WithParamInterface<LanguageCase> {};

// The fixture writes no settings here, so each case sets up only the stored key, the installer
// value and the language file that it names.
TEST_P(LanguageChoiceTest, FirstShowingPicksTheLanguage)
{
    const LanguageCase &c = GetParam();
    if (c.Stored)
        WriteSettings(QByteArray("[General]\nLanguage=") + c.Stored + "\n[Options]\nShowTipsOnStartup=0\n");
    if (c.SetupValue) {
        QDir().mkpath(SettingsDir);
        // The registry is kept in the settings folder. The value written is the one the installer
        // leaves, read only when no language is stored.
        TRegistry registry(SettingsDir);
        ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\Software\\Corvessa Software\\Tandrel"), true));
        registry.WriteString(QStringLiteral("Setup Language"), QString::fromLatin1(c.SetupValue));
    }
    if (c.LanguageFile) {
        QFile file(ExeDir + QStringLiteral("Languages/") + QString::fromLatin1(c.LanguageFile) +
                   QStringLiteral(".lng"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Every case writes the same German texts under its own file name. So Loaded shows as
        // "Fehler" and "Baum" whatever the name.
        file.write("[Strings]\nErrorString=Fehler\n[MainForm]\nMainForm=Hauptfenster\nTreeMenuItem=Baum\n");
    }
    TMainForm &form = Start();
    EXPECT_EQ(Setting("General", "Language"), c.Written);
    EXPECT_EQ(form.Session.Settings.Language, c.Language);
    EXPECT_EQ(form.Session.Texts.ErrorString, c.Loaded ? "Fehler" : "Error");
    EXPECT_EQ(form.Menus.TreeMenuItem->title(), c.Loaded ? "Baum" : "&Tree");
}

// A stored German wins over the installer's French. Without a key, the installer's French is
// written and loaded. With neither, the key is written empty and English stays. A lower-case
// "english" with its own file is loaded as named. A stored German without a file is kept but
// leaves the built-in texts.
INSTANTIATE_TEST_SUITE_P(Cases, LanguageChoiceTest,
                         ::testing::Values(LanguageCase{"German", "French", "German", "German", "German", true},
                                           LanguageCase{nullptr, "French", "French", "French", "French", true},
                                           LanguageCase{nullptr, nullptr, nullptr, "", "English", false},
                                           LanguageCase{"english", nullptr, "english", "english", "english", true},
                                           LanguageCase{"German", nullptr, nullptr, "German", "German", false}),
                         LanguageCaseName);

TEST_F(MainFormTest, LanguageSubmenuListsTheLanguageFiles)
{
    // Opening for writing makes empty files. Only the two .lng files are listed, each without its
    // extension; notes.txt is not.
    for (const char *name : {"German.lng", "x.lng", "notes.txt"})
        QFile(ExeDir + QStringLiteral("Languages/") + QString::fromLatin1(name)).open(QIODevice::WriteOnly);
    TMainForm &form = Start();
    QStringList captions = visibleCaptions(form.Menus.LanguageSubmenuItem);
    // Sorted because the test does not rely on the order in which the folder is listed.
    captions.sort();
    EXPECT_EQ(captions, QStringList({"German", "x"}));
}

// With XMinimize, close is refused and the window minimised. Nothing is saved until the Exit
// command ends the program.
TEST_F(MainFormTest, CloseMinimisesWithXMinimizeAndExitEnds)
{
    WriteSettings("[Options]\nXMinimize=1\n[General]\nLanguage=English\n");
    TMainForm &form = Start();
    // close() returns false because the close event was ignored.
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isMinimized());
    EXPECT_EQ(Setting("MainForm", "Width"), "<missing>");
    // A second close is refused the same way.
    EXPECT_TRUE(form.close() == false);

    form.Commands.ExitAction->trigger();
    EXPECT_FALSE(form.isVisible());
    Form.reset();
    // Saved at the reset, after Exit: the width is the normal 600, not that of the minimised
    // window.
    EXPECT_EQ(Setting("MainForm", "Width"), "600");  // a minimised window keeps its normal bounds
}

TEST_F(MainFormTest, EndOfSessionClosesEvenWhenCloseMinimises)
{
    WriteSettings("[Options]\nXMinimize=1\n[General]\nLanguage=English\n");
    TMainForm &form = Start();
    // Ending the session closes the window and the database even though a plain close would only
    // minimise.
    form.WMQueryEndSession();
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.Session.DatabaseOpen);
    Form.reset();
    // The settings reach the file by the time the window is destroyed.
    EXPECT_EQ(Setting("General", "Autosort"), "1");
}

TEST_F(MainFormTest, MenusShowTheirItemsAfterTheFirstShowing)
{
    TMainForm &form = Start();
    // Captions keep their "&" markers, since visibleCaptions removes only what follows a tab.
    EXPECT_EQ(visibleCaptions(TMainFormProbe{form}.MainMenu()), QStringList({"&File", "&Tree", "T&ools", "&Help"}));
    EXPECT_EQ(visibleCaptions(form.Menus.FileMenuItem),
              QStringList({"Database Manager", "Import", "Compress", "Backup", "Restore", "Exit"}));
    EXPECT_EQ(visibleCaptions(form.Menus.ImportSubmenuItem), QStringList({"Contacts"}));
    EXPECT_EQ(visibleCaptions(form.Menus.ImportContactsSubmenuItem), QStringList({"Import Contacts from *.csv File"}));
    EXPECT_EQ(visibleCaptions(form.Menus.TreeMenuItem),
              QStringList({"Add Folder", "Add Contact", "Delete", "Rename", "Collapse All", "Expand All", "Autosort",
                           "Move Up", "Move Down", "Set Password", "Document Properties", "Empty Recycle Bin"}));
    EXPECT_EQ(visibleCaptions(form.Menus.ToolsMenuItem), QStringList({"Calendar", "Search", "Options...", "Language"}));
    EXPECT_EQ(visibleCaptions(form.Menus.HelpMenuItem),
              QStringList({"Contents", "Visit Hompage", "&Tip of the Day", "About..."}));
    EXPECT_EQ(visibleCaptions(TMainFormProbe{form}.TreeViewToolbar()),
              QStringList({"Add Folder", "Add Contact", "Delete", "Calendar", "Search"}));
    EXPECT_EQ(visibleCaptions(form.PopupMenu),
              QStringList({"Add Folder", "Add Note", "Add Contact", "Add Bookmark", "Delete", "Rename", "Collapse All",
                           "Expand All", "Autosort", "Set Password", "Document Properties", "Empty Recycle Bin"}));
    EXPECT_EQ(visibleCaptions(TMainFormProbe{form}.TrayPopupMenu()), QStringList({"Exit"}));
    // The count of commands under the action list: adding or dropping a command changes it.
    EXPECT_EQ(TMainFormProbe{form}.ActionList()->findChildren<TAction *>().size(), 70);
}

TEST_F(MainFormTest, ShortcutsFireWhileTheirItemsAreHidden)
{
    TMainForm &form = Start();
    form.activateWindow();
    // Keys are sent to the tree view, and the test needs the window to be the active one for its
    // shortcuts to fire.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    struct Key {
        TAction *Command;
        QKeyCombination Combination;
    };
    for (const Key &key :
         {Key{form.Commands.AddNoteAction, QKeyCombination(Qt::Key_Insert)},
          Key{form.Commands.RenameAction, QKeyCombination(Qt::Key_F2)},
          Key{form.Commands.FindAction, QKeyCombination(Qt::ControlModifier, Qt::Key_F)},
          Key{form.Commands.InsertDateAction, QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_D)}}) {
        // Enabled first, because a disabled QAction does not fire on its shortcut.
        key.Command->setEnabled(true);
        int fired = 0;
        QObject::connect(key.Command, &QAction::triggered, [&fired] { ++fired; });
        QTest::keyClick(form.TreeView, key.Combination.key(), key.Combination.keyboardModifiers());
        // Exactly once: a key caught by two commands, or by none, fails here.
        EXPECT_EQ(fired, 1) << key.Command->objectName().toStdString();
    }
    // No two commands of the window share a key.
    QSet<QKeySequence> seen;
    for (TAction *action : TMainFormProbe{form}.ActionList()->findChildren<TAction *>()) {
        // Commands without a key are skipped; otherwise every empty sequence would clash with the
        // first.
        if (action->shortcut().isEmpty())
            continue;
        EXPECT_FALSE(seen.contains(action->shortcut())) << action->objectName().toStdString();
        seen.insert(action->shortcut());
    }
}

// A plain file stands where the maker's folder must be made, so the settings folder cannot be
// created under it.
TEST_F(MainFormTest, UnwritableSettingsFolderIsReportedAndTheProgramRuns)
{
    // A file where the maker's folder should be: nothing below it can exist.
    QDir().mkpath(Home.filePath(QStringLiteral("data")));
    QFile(Home.filePath(QStringLiteral("data/Corvessa Software"))).open(QIODevice::WriteOnly);
    TMainForm &form = Start();
    EXPECT_FALSE(TMainFormProbe{form}.Starting());
    ASSERT_FALSE(Messages.empty());
    // The first recorded box names the settings file that could not be written and is an error
    // box.
    EXPECT_TRUE(Messages[0].Text.startsWith("Unable to write to " + IniPath()));
    EXPECT_EQ(Messages[0].Type, TMsgDlgType::mtError);
    ExitAndDestroy();
}

TEST_F(MainFormTest, HelpAndHomepageOpenThroughTheDesktop)
{
    TMainForm &form = Start();
    form.Commands.HelpAction->trigger();
    form.Menus.HomepageMenuItem2->trigger();
    ASSERT_EQ(Opened.size(), 2u);
    // Help is a local page in the program folder; the fixture records what the desktop would have
    // opened.
    EXPECT_EQ(Opened[0], QUrl::fromLocalFile(ExeDir + "Help.html"));
    // The homepage is an https address whose path ends in index.html.
    EXPECT_EQ(Opened[1].scheme(), "https");
    EXPECT_TRUE(Opened[1].path().endsWith("index.html"));
}

}  // namespace

namespace {

TEST_F(MainFormTest, ToolbarPicturesKeepTheirSizeWhenCommandsChange)
{
    // The program folder points at the shipped data, so the toolbar gets its real pictures.
    TMainForm::ProgramFolderOverride = QStringLiteral(TANDREL_DATA_DIR "/");  // the real pictures
    TMainForm &form = Start();
    // What every selection change does: commands are enabled and disabled.
    for (int round = 0; round < 2; ++round)
        for (TAction *command : TMainFormProbe{form}.ActionList()->findChildren<TAction *>())
            command->setEnabled(!command->isEnabled());
    for (QAction *item : TMainFormProbe{form}.TreeViewToolbar()->actions()) {
        if (item->isSeparator())
            continue;
        SCOPED_TRACE(item->objectName().toStdString());
        auto *button = qobject_cast<QToolButton *>(TMainFormProbe{form}.TreeViewToolbar()->widgetForAction(item));
        ASSERT_TRUE(button);
        // actualSize with 24 x 24 returns that size only if the icon still has a picture at least
        // that large.
        EXPECT_EQ(button->icon().actualSize(QSize(24, 24)), QSize(24, 24));
    }
}

TEST_F(MainFormTest, ViewCommandsKeepTheMarkThePaneSet)
{
    TMainForm &form = Start();
    for (TAction *command :
         {form.Commands.NotebookAction, form.Commands.ContactBookAction, form.Commands.OrganizerAction,
          form.Commands.BookmarkManagerAction, form.Commands.TrayNotebookAction, form.Commands.TrayContactBookAction,
          form.Commands.TrayOrganizerAction, form.Commands.TrayBookmarkManagerAction}) {
        // The mark is read before the trigger: a checkable action would flip its own check, and
        // the pane must set it back to what it shows.
        const bool marked = command->isChecked();
        command->trigger();  // as its shortcut or its menu item does
        EXPECT_EQ(command->isChecked(), marked) << command->objectName().toStdString();
    }
}

TEST_F(MainFormTest, LanguageFileNamedInCapitalsIsAppliedWhenChosen)
{
    // Capital letters in the extension too: the file must still be listed and applied.
    QFile file(ExeDir + QStringLiteral("Languages/X.LNG"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Strings]\nErrorString=Fehler\n[MainForm]\nTreeMenuItem=Baum\n");
    file.close();
    WriteSettings("[General]\nLanguage=English\n[Options]\nShowTipsOnStartup=0\n");
    TMainForm &form = Start();
    QAction *entry = nullptr;
    for (QAction *each : form.Menus.LanguageSubmenuItem->actions())
        if (each->text() == QLatin1String("X"))
            entry = each;
    ASSERT_TRUE(entry);
    // Choosing the entry applies the file at once and stores the name as the menu shows it, "X".
    entry->trigger();
    EXPECT_EQ(form.Session.Texts.ErrorString, "Fehler");
    EXPECT_EQ(form.Menus.TreeMenuItem->title(), "Baum");
    EXPECT_EQ(Setting("General", "Language"), "X");
}

TEST_F(MainFormTest, AnotherLanguageWithUnwritableSettingsStillOpensTheDatabase)
{
    // The settings file cannot be replaced (a folder stands in its place);
    // the language comes from the installer's value.
    QDir().mkpath(IniPath());
    TRegistry registry(SettingsDir);
    ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\Software\\Corvessa Software\\Tandrel"), true));
    registry.WriteString(QStringLiteral("Setup Language"), QStringLiteral("German"));
    QFile file(ExeDir + QStringLiteral("Languages/German.lng"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Strings]\nErrorString=Fehler\n");
    file.close();
    // The sample database is made beforehand, so the start has an existing database to open.
    CreateDatabaseFile(DM->TempConnection, DM->TempCommand, SettingsDir + QStringLiteral("sample.mdb"),
                       QStringLiteral("Tandrel"));
    TMainForm &form = Start();
    EXPECT_EQ(form.Session.Texts.ErrorString, "Fehler");
    EXPECT_TRUE(form.Session.DatabaseOpen);
    EXPECT_GT(form.TreeView->topLevelItemCount(), 0);
    ASSERT_FALSE(Messages.empty());
    // The last box is checked because the failed save is reported after the language and database
    // have been handled.
    EXPECT_TRUE(Messages.back().Text.startsWith("Unable to write to " + IniPath()));
}

// At exit no one may be asked anything: the failure goes to the log and is
// told, once, when the program next starts.
TEST_F(MainFormTest, SettingsThatCannotBeWrittenAtExitAreToldAtTheNextStartWithoutABoxAtExit)
{
    WriteSettings("[General]\nLanguage=English\n[Options]\nShowTipsOnStartup=0\n");
    Start();
    ASSERT_TRUE(Messages.empty());
    // The file is replaced by a folder only after the start, so the failure comes at the exit save
    // alone.
    ASSERT_TRUE(QFile::remove(IniPath()));
    ASSERT_TRUE(QDir().mkpath(IniPath()));  // a folder: no one can write the file
    ExitAndDestroy();
    // No box at exit: the failure is only logged.
    EXPECT_TRUE(Messages.empty());

    // The folder is removed and a good file written, so the next start can read and save again.
    ASSERT_TRUE(QDir(IniPath()).removeRecursively());
    WriteSettings("[General]\nLanguage=English\n[Options]\nShowTipsOnStartup=0\n");
    Start();
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_TRUE(Messages[0].Text.contains("Unable to write to " + IniPath())) << Messages[0].Text.toStdString();
    // Told at the next start as a warning, where a failed start-up save is an error.
    EXPECT_EQ(Messages[0].Type, TMsgDlgType::mtWarning);
    ExitAndDestroy();
    // Messages is not cleared, so a size still at 1 shows the third start said nothing new.
    Start();  // told once
    EXPECT_EQ(Messages.size(), 1u);
    ExitAndDestroy();
}

}  // namespace

namespace {

// Something other than a file where the start reads its settings, their
// companions or its language (a pipe someone left there) neither holds the
// start nor is touched: it is told as damage and left where it is.
TEST_F(MainFormTest, APipeWhereTheStartReadsIsToldAndLeftAlone)
{
    // The cases below that set Language=English or ShowTipsOnStartup=0 take their settings from
    // this string or the like of it.
    const QString english = "[General]\nLanguage=English\n[Options]\nShowTipsOnStartup=0\n";
    const struct {
        const char *Name;  // below the home folder
        QString Settings;
        const char *Told;  // null: nothing need be said
    } cases[] = {
        {"Tandrel.ini", {}, "the file is damaged (not a regular file)"},
        {"Tandrel.ini.unsaved", english, "is not a regular file and cannot be read"},
        {"Registry.ini", "[Options]\nShowTipsOnStartup=0\n", nullptr},
        {"Languages/German.lng", "[General]\nLanguage=German\n[Options]\nShowTipsOnStartup=0\n", nullptr},
        {"WorkFiles.lst", english, nullptr},
        {"WorkFolders.lst", english, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // The settings folder is wiped each round so that no file from the round before is read.
        QDir(SettingsDir).removeRecursively();
        QDir().mkpath(SettingsDir);
        if (!c.Settings.isEmpty())
            WriteSettings(c.Settings.toUtf8());
        const QString name = QString::fromLatin1(c.Name);
        // Language files lie under the program folder; the other names lie in the settings folder.
        const PipeInTheWay pipe((name.startsWith("Languages/") ? ExeDir : SettingsDir) + name);
        ASSERT_TRUE(pipe.Made());
        Messages.clear();
        TMainForm &form = Start();
        EXPECT_FALSE(TMainFormProbe{form}.Starting());
        // Cases with a null Told only require that the start ends and the pipe is left as it was.
        if (c.Told) {
            ASSERT_FALSE(Messages.empty());
            EXPECT_TRUE(Messages[0].Text.contains(QLatin1String(c.Told))) << Messages[0].Text.toStdString();
        }
        ExitAndDestroy();
        EXPECT_FALSE(pipe.Stuck()) << "the start waited on the pipe";
        EXPECT_TRUE(pipe.StillThere());
    }
}

// A language file far larger than any is refused before it is read, and the
// start goes on in English.
TEST_F(MainFormTest, AnOversizedLanguageFileIsToldAndNotRead)
{
    // 8 << 20 is 8388608 bytes, twice the 4 MB limit in the message. The sparse file still begins
    // with valid German texts, so a refusal made after reading would show "Fehler".
    ASSERT_TRUE(
        WriteSparseFile(ExeDir + QStringLiteral("Languages/German.lng"), "[Strings]\nErrorString=Fehler\n", 8 << 20));
    WriteSettings("[General]\nLanguage=German\n[Options]\nShowTipsOnStartup=0\n");
    TMainForm &form = Start();
    ASSERT_FALSE(Messages.empty());
    EXPECT_TRUE(Messages[0].Text.contains("larger than 4 MB")) << Messages[0].Text.toStdString();
    EXPECT_NE(form.Session.Texts.ErrorString, "Fehler");
    // Refusing the language does not stop the start: the database still opens.
    EXPECT_TRUE(form.Session.DatabaseOpen);
    ExitAndDestroy();
}

// Each save rewrites the whole file: the settings of the end of the program
// (placement, pane, flags) go into one save, not one each.
TEST_F(MainFormTest, TheExitWritesTheSettingsFileOnce)
{
    WriteSettings("[General]\nLanguage=English\n[Options]\nShowTipsOnStartup=0\n");
    Start();
    // Non-blocking, so the read below returns no data once the queue is empty and the loop ends
    // instead of waiting.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // Watches creations and renames into the settings folder, the two ways a whole file can arrive
    // there.
    ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(SettingsDir).constData(), IN_MOVED_TO | IN_CREATE), 0);
    ExitAndDestroy();
    int saves = 0;
    // Aligned for inotify_event so the cast below reads a correctly aligned header.
    alignas(inotify_event) char buffer[64 * 1024];
    // The exit has already run, so every event it caused is queued before the first read.
    for (ssize_t got; (got = read(watch, buffer, sizeof buffer)) > 0;) {
        for (char *at = buffer; at < buffer + got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(at);
            // Only named events count, and only those for the settings file; other files saved in
            // the folder are ignored.
            if (event->len > 0 && QLatin1String(event->name) == QLatin1String("Tandrel.ini"))
                ++saves;
            // Each record is the fixed header plus len bytes of name, so this steps to the next
            // record.
            at += sizeof(inotify_event) + event->len;
        }
    }
    close(watch);
    // One event for the settings file: placement, pane and flags went out in a single save.
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(Setting("MainForm", "Width"), "600");
    EXPECT_EQ(Setting("General", "Mode"), "0");
    EXPECT_EQ(Setting("General", "Autosort"), "1");
    EXPECT_EQ(Setting("General", "Language"), "English");
}

}  // namespace
