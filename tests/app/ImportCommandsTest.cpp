// The note and favourites commands of the main window on its default
// database: TreePad and KeyNote files become notes under the progress
// window, a favourites folder is mirrored into the tree and written back.
#include "app/MainFormFixture.h"
#include "platform/core/PasswordHash.h"
#include "platform/forms/Dialogs.h"
#include "platform/registry/Registry.h"
#include "store/ItemKinds.h"
#include "support/Files.h"
#include "support/NewDatabase.h"
#include "tools/Import.h"
#include "tools/Wait.h"

#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>
#include <algorithm>
#include <sys/stat.h>

namespace {

QString Fixture(const char *name)
{
    // Adjacent literals join at compile time, so the path is the fixtures folder, then "/import/",
    // then the name.
    return QStringLiteral(TANDREL_FIXTURES "/import/") + QLatin1String(name);
}

class ImportCommandsTest : public MainFormTest {
protected:
    // SetUp does not call Start. Tests such as CommandsNeedAnOpenDatabase can therefore write the
    // favourites setting before the form reads it.
    void SetUp() override
    {
        MainFormTest::SetUp();
        WriteSettings("[Options]\nShowTipsOnStartup=0\n");
        ImportForm = new TImportForm;
        // The import commands use these global progress windows, so they exist before any test
        // triggers a command.
        WaitForm = new TWaitForm;
    }
    void TearDown() override
    {
        MainFormTest::TearDown();
        delete WaitForm;
        // Each global is cleared after deletion, so no later test sees a pointer to a freed
        // window.
        WaitForm = nullptr;
        delete ImportForm;
        ImportForm = nullptr;
    }

    // Every file dialog answers with path.
    void Choose(const QString &path)
    {
        SetModalScript([this, path](QDialog *dialog) {
            // Counting every dialog lets a test prove that none appeared.
            ++Dialogs;
            static_cast<QFileDialog *>(dialog)->selectFile(path);
            return int(QDialog::Accepted);
        });
    }
    void SetFavoritesFolder(const QString &folder)
    {
        // The registry is rooted in the test's settings folder, and true creates the key when it
        // is missing. Without this value, FavoritesFolder() returns an empty string, as
        // FavoritesDoNothingWithoutTheirFolderSetting shows.
        TRegistry registry(SettingsDir);
        ASSERT_TRUE(registry.OpenKey(R"(\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders)", true));
        registry.WriteString("Favorites", folder);
    }
    // Runs the query on the form's own connection, so the rows match what the commands wrote.
    // Every value is text, and a count comes back as, for example, "0".
    QList<QStringList> Rows(const char *sql) { return QueryRows(DM->Connection, QString::fromLatin1(sql)); }
    // Lists only direct children, in tree order.
    QStringList Captions(const QTreeWidgetItem *node) const
    {
        QStringList captions;
        for (int i = 0; i < node->childCount(); ++i)
            captions.append(node->child(i)->text(0));
        return captions;
    }

    int Dialogs = 0;
};

TEST_F(ImportCommandsTest, NoteFilesBecomeNotesInTheirOutline)
{
    struct Case {
        // This is a pointer to the member of TMainCommands that holds the action. It lets both
        // file kinds share one loop.
        TAction *TMainCommands::*Command;
        const char *File;
        const char *Label;
        QStringList Titles;
    };
    const Case cases[] = {
        {&TMainCommands::TreePadImportAction,
         "outline.hjt",
         "Import of TreePad file...",
         {"Top one", "Child A", "Child B", "Grandchild", "Top two"}},
        {&TMainCommands::KeyNoteImportAction,
         "outline.knt",
         "Import of KeyNote file...",
         {"Top one", "Tom & Jerry", "Child B", "Grand", "Top two"}},
    };
    TMainForm &form = Start();
    // Every progress value is recorded, so the test can check that it starts at 0, ends at 100 and
    // never goes back.
    QList<int> shown;
    QObject::connect(ImportForm->ImportProgressBar, &QProgressBar::valueChanged,
                     [&shown](int value) { shown.append(value); });
    for (const Case &each : cases) {
        SCOPED_TRACE(each.File);
        shown.clear();
        // Both cases run on the same database. The count before each one is what lets mid(before)
        // pick out only the five new notes, since the default database has no items (see
        // BadMarkerIsReportedAndStoresNothing) and the first case adds only notes.
        const int before = Rows("SELECT count(*) FROM Items")[0][0].toInt();
        Choose(Fixture(each.File));
        (form.Commands.*each.Command)->trigger();
        EXPECT_TRUE(Messages.empty());
        EXPECT_EQ(ImportForm->ImportLabel->text(), each.Label);
        EXPECT_FALSE(ImportForm->isVisible());
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.constFirst(), 0);
        EXPECT_EQ(shown.constLast(), 100);
        EXPECT_TRUE(std::is_sorted(shown.cbegin(), shown.cend()));
        EXPECT_GT(shown.size(), 3);  // it moved with the reading, not in one jump

        // Levels 0, 1, 1, 2, 0: parents by the last note one level up. Every
        // note is a Notes row linked both ways, of Mode 1.
        const QList<QStringList> rows = Rows("SELECT i.ID, i.Title, i.Mode, i.OwnerID, n.OwnerID = i.ID "
                                             "FROM Items i JOIN Notes n ON n.ID = i.LinkID ORDER BY i.ID");
        ASSERT_EQ(rows.size(), before + 5);
        const QList<QStringList> added = rows.mid(before);
        QStringList titles;
        for (const QStringList &row : added) {
            titles.append(row[1]);
            EXPECT_EQ(row[2], "1");
            EXPECT_EQ(row[4], "1");
        }
        EXPECT_EQ(titles, each.Titles);
        // For levels 0, 1, 1, 2, 0, the owners are top, the first note, the first note, the third
        // note (the last one at level 1) and top.
        const QStringList owners = {"0", added[0][0], added[0][0], added[2][0], "0"};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(added[i][3], owners[i]) << i;
    }
    // The tree loads no notes, so none is selected.
    const QTreeWidgetItem *selected = form.TreeView->Selected();
    // The check allows either no selection at all or a selection that is not a note.
    EXPECT_TRUE(!selected || KindOfMode(TTreeView::Data(selected)->Mode) != ikNote);
}

TEST_F(ImportCommandsTest, BadMarkerIsReportedAndStoresNothing)
{
    TMainForm &form = Start();
    // The shown pane is kept, so the test can check that the refused import did not switch it.
    const int pane = form.ShownKind();
    const QString bad = Home.filePath("bad.hjt");
    ASSERT_TRUE(WriteFileBytes(bad, "TREEPAD 2.7\r\n<node>\r\nA\r\n0\r\n<end node> 5P9i0s8y19Z\r\n"));
    QList<int> shown;
    QObject::connect(ImportForm->ImportProgressBar, &QProgressBar::valueChanged,
                     [&shown](int value) { shown.append(value); });
    Choose(bad);
    form.Commands.TreePadImportAction->trigger();
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Text, "Bad format!");
    EXPECT_EQ(Messages[0].Caption, "Warning");
    EXPECT_EQ(Messages[0].Type, TMsgDlgType::mtWarning);
    // The file is refused before the progress window gets any value.
    EXPECT_TRUE(shown.isEmpty());  // the progress window never showed
    EXPECT_EQ(Rows("SELECT count(*) FROM Items")[0][0], "0");
    EXPECT_EQ(Rows("SELECT count(*) FROM Notes")[0][0], "0");
    EXPECT_EQ(form.ShownKind(), pane);

    // A file that breaks off inside a note stores none of the notes before it.
    Messages.clear();
    // This file gets past note A and then ends inside note B. The test checks that it gives an
    // error rather than a warning, that the progress window is hidden again, and that A is not
    // kept either.
    ASSERT_TRUE(WriteFileBytes(bad, "Treepad\r\n<node>\r\nA\r\n0\r\nx\r\n<end node> 5P9i0s8y19Z\r\n<node>\r\nB\r\n"));
    form.Commands.TreePadImportAction->trigger();
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Type, TMsgDlgType::mtError);
    EXPECT_FALSE(ImportForm->isVisible());
    EXPECT_EQ(Rows("SELECT count(*) FROM Items")[0][0], "0");
}

TEST_F(ImportCommandsTest, CommandsNeedAnOpenDatabase)
{
    // A favourites folder with one link is set, so the bookmark commands would have work to do if
    // they ran.
    const QString favorites = Home.filePath("Favorites");
    ASSERT_TRUE(QDir().mkpath(favorites + "/Links"));
    ASSERT_TRUE(WriteFileBytes(favorites + "/Links/a.url", "[InternetShortcut]\r\nURL=http://a.example/\r\n"));
    SetFavoritesFolder(favorites);
    TMainForm &form = Start();
    form.CloseDatabase();
    Choose(Fixture("outline.hjt"));
    for (TAction *command :
         {form.Commands.TreePadImportAction, form.Commands.KeyNoteImportAction, form.Commands.ImportIEBookmarksAction,
          form.Commands.ExportIEBookmarksAction, form.Commands.SyncBookmarksAction})
        command->trigger();
    // With the database closed, not even the file dialog of the note imports opens.
    EXPECT_EQ(Dialogs, 0);
    EXPECT_TRUE(Messages.empty());
    EXPECT_EQ(QDir(favorites + "/Links").entryList(QDir::Files), QStringList{"a.url"});
}

TEST_F(ImportCommandsTest, FavoritesDoNothingWithoutTheirFolderSetting)
{
    // The folder exists, but it is never written to the registry, so the commands have no folder
    // to work on.
    const QString favorites = Home.filePath("data/Favorites");
    ASSERT_TRUE(QDir().mkpath(favorites + "/Links"));
    ASSERT_TRUE(WriteFileBytes(favorites + "/Links/a.url", "[InternetShortcut]\r\nURL=http://a.example/\r\n"));
    TMainForm &form = Start();
    EXPECT_EQ(form.FavoritesFolder(), "");
    for (TAction *command : {form.Commands.ImportIEBookmarksAction, form.Commands.ExportIEBookmarksAction,
                             form.Commands.SyncBookmarksAction})
        command->trigger();
    EXPECT_EQ(Rows("SELECT count(*) FROM Items")[0][0], "0");
    EXPECT_EQ(form.Session.RootInfo.Node->childCount(), 0);
    EXPECT_TRUE(Messages.empty());
}

TEST_F(ImportCommandsTest, FavoritesImportExportAndSynchronise)
{
    const QString favorites = Home.filePath("Favorites");
    ASSERT_TRUE(QDir().mkpath(favorites + "/Links"));
    ASSERT_TRUE(QDir().mkpath(favorites + "/News"));
    // Home.url uses CRLF and Daily.url uses LF. The export at the end writes LF with no final
    // newline for both.
    ASSERT_TRUE(WriteFileBytes(favorites + "/Links/Home.url", "[InternetShortcut]\r\nURL=http://a.example/x\r\n"));
    ASSERT_TRUE(WriteFileBytes(favorites + "/News/Daily.url", "[InternetShortcut]\nURL=https://news.example/\n"));
    SetFavoritesFolder(favorites);
    TMainForm &form = Start();
    form.Commands.ImportIEBookmarksAction->trigger();
    EXPECT_FALSE(WaitForm->isVisible());
    QTreeWidgetItem *root = form.Session.RootInfo.Node;
    ASSERT_EQ(Captions(root), QStringList({"Links", "News"}));
    QTreeWidgetItem *home = root->child(0)->child(0);
    ASSERT_TRUE(home);
    EXPECT_EQ(home->text(0), "Home");
    const TTreeNodeInfo &entry = *TTreeView::Data(home);
    EXPECT_EQ(entry.Mode, ikLink);
    // The bookmark is owned by the Links folder item, one level below the root.
    EXPECT_EQ(entry.OwnerID, TTreeView::Data(root->child(0))->ID);
    EXPECT_EQ(TTreeView::ImageIndex(home), form.KindImage(ikLink));
    EXPECT_EQ(TTreeView::ImageIndex(root->child(0)), form.KindImage(5));
    // The Links row must point back at its item, and must carry the URL without the line ending.
    EXPECT_EQ(Rows("SELECT l.Link FROM Items i JOIN Links l ON l.ID = i.LinkID AND l.OwnerID = i.ID "
                   "WHERE i.Title = 'Home'"),
              QList<QStringList>{{"http://a.example/x"}});

    // A second import adds nothing, to the rows or to the tree.
    const QList<QStringList> items = Rows("SELECT * FROM Items ORDER BY ID");
    form.Commands.ImportIEBookmarksAction->trigger();
    EXPECT_EQ(Rows("SELECT * FROM Items ORDER BY ID"), items);
    EXPECT_EQ(Captions(root), QStringList({"Links", "News"}));
    EXPECT_EQ(Captions(root->child(0)), QStringList{"Home"});

    // The export writes the bookmarks into another folder, byte for byte.
    const QString out = Home.filePath("Out");
    // The setting is redirected, so the export writes into an empty folder and nothing is compared
    // against the source files.
    SetFavoritesFolder(out);
    form.Commands.ExportIEBookmarksAction->trigger();
    EXPECT_EQ(FileBytes(out + "/Links/Home.url"), QByteArray("[InternetShortcut]\nURL=http://a.example/x"));
    EXPECT_EQ(FileBytes(out + "/News/Daily.url"), QByteArray("[InternetShortcut]\nURL=https://news.example/"));

    // Synchronising takes in what the folder has and writes what it lacks.
    ASSERT_TRUE(WriteFileBytes(out + "/Extra.url", "[InternetShortcut]\nURL=http://extra.example/"));
    // Daily.url is removed so that synchronising must write it back. Extra.url is new, so it must
    // come in as a third top-level entry.
    ASSERT_TRUE(QFile::remove(out + "/News/Daily.url"));
    form.Commands.SyncBookmarksAction->trigger();
    EXPECT_EQ(Captions(root), QStringList({"Links", "News", "Extra"}));
    EXPECT_TRUE(QFile::exists(out + "/News/Daily.url"));
    EXPECT_TRUE(Messages.empty());
}

// Bookmarks below a folder whose password was not given in this session
// stay out of what export and synchronise write, and the message names the
// folder; once it is unlocked they go out too.
TEST_F(ImportCommandsTest, FavoritesExportLeavesOutWhatAFolderPasswordLocks)
{
    const QString favorites = Home.filePath("Favorites");
    // Home.url lies two levels below the locked folder, which shows that the lock covers whole
    // subtrees.
    ASSERT_TRUE(QDir().mkpath(favorites + "/Links/Deeper"));
    ASSERT_TRUE(QDir().mkpath(favorites + "/News"));
    ASSERT_TRUE(WriteFileBytes(favorites + "/Links/Deeper/Home.url", "[InternetShortcut]\nURL=http://a.example/x\n"));
    ASSERT_TRUE(WriteFileBytes(favorites + "/News/Daily.url", "[InternetShortcut]\nURL=https://news.example/\n"));
    SetFavoritesFolder(favorites);
    TMainForm &form = Start();
    form.Commands.ImportIEBookmarksAction->trigger();
    QTreeWidgetItem *links = form.Session.RootInfo.Node->child(0);
    ASSERT_EQ(links->text(0), "Links");
    const TTreeNodeInfo &locked = *TTreeView::Data(links);
    // The hash is written straight into the row, so the folder is locked without any unlock being
    // recorded in the session.
    DM->Connection.Execute("UPDATE Items SET Password = ? WHERE ID = ?", {HashPassword("pw"), locked.ID});

    const QString out = Home.filePath("Out");
    SetFavoritesFolder(out);
    for (TAction *command : {form.Commands.ExportIEBookmarksAction, form.Commands.SyncBookmarksAction}) {
        SCOPED_TRACE(command->objectName().toStdString());
        // The output folder is emptied before each command, so each one is judged on what it alone
        // wrote.
        ASSERT_TRUE(QDir(out).removeRecursively() && QDir().mkpath(out));
        Messages.clear();
        command->trigger();
        EXPECT_FALSE(QFile::exists(out + "/Links/Deeper/Home.url"));
        EXPECT_TRUE(QFile::exists(out + "/News/Daily.url"));
        ASSERT_EQ(Messages.size(), 1u);
        EXPECT_EQ(Messages[0].Type, TMsgDlgType::mtInformation);
        EXPECT_TRUE(Messages[0].Text.endsWith("were not exported:\nLinks")) << Messages[0].Text.toStdString();
    }

    // An entry with the pane kind, ID and LinkID of the folder counts as an unlock for this
    // session.
    form.Session.ActivePasswords.Add(TActivePassword{PaneKindOfMode(locked.Mode), locked.ID, locked.LinkID});
    Messages.clear();
    form.Commands.ExportIEBookmarksAction->trigger();
    EXPECT_TRUE(QFile::exists(out + "/Links/Deeper/Home.url"));
    EXPECT_TRUE(Messages.empty());
}

TEST_F(ImportCommandsTest, SkippedFavoritesAreNamedOnceTheWorkIsDone)
{
    const QString favorites = Home.filePath("Favorites");
    ASSERT_TRUE(QDir().mkpath(favorites));
    ASSERT_TRUE(WriteFileBytes(favorites + "/Kept.url", "[InternetShortcut]\nURL=http://kept.example/"));
    // Huge.url carries a URL of more than 2,100 characters, and Pipe.url is made a FIFO rather
    // than a regular file. Both must be skipped, while Kept.url comes in.
    ASSERT_TRUE(WriteFileBytes(favorites + "/Huge.url", "[InternetShortcut]\nURL=http://x/" + QByteArray(2100, 'a')));
    ASSERT_EQ(mkfifo(QFile::encodeName(favorites + "/Pipe.url").constData(), 0600), 0);
    SetFavoritesFolder(favorites);
    TMainForm &form = Start();
    for (TAction *command : {form.Commands.ImportIEBookmarksAction, form.Commands.SyncBookmarksAction}) {
        SCOPED_TRACE(command->objectName().toStdString());
        Messages.clear();
        command->trigger();
        // Import and then synchronise each leave Kept as the only root entry, and each names both
        // skipped files in a single warning.
        EXPECT_EQ(Captions(form.Session.RootInfo.Node), QStringList{"Kept"});
        ASSERT_EQ(Messages.size(), 1u);
        EXPECT_EQ(Messages[0].Type, TMsgDlgType::mtWarning);
        EXPECT_TRUE(Messages[0].Text.contains(favorites + "/Pipe.url")) << Messages[0].Text.toStdString();
        EXPECT_TRUE(Messages[0].Text.contains(favorites + "/Huge.url")) << Messages[0].Text.toStdString();
        EXPECT_FALSE(WaitForm->isVisible());
    }
}

}  // namespace
