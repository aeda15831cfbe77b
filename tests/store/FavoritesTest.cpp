/*
 * Tests reading and writing bookmark (.url) files in a favourites folder, and synchronising them
 * with the bookmark and folder items of the store. ReadFavoritesFolder lists one folder's
 * subfolders and lower-case .url files. TUrlFileWriter makes new files in one folder without
 * replacing any. ImportFavorites and ExportFavorites walk the whole tree into and out of the Items
 * and Links tables. The store tests build items directly with SQL, then check that repeated rounds
 * add nothing, that unreadable, too long and deleted entries are skipped, and that file names stay
 * inside the target folder.
 */
#include "store/Favorites.h"

#include "store/ImportDatabase.h"

#include "platform/core/Exception.h"
#include "support/Faults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Fails the calling test if the file cannot be made. The bytes are written as given, with no
// newline added.
void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Returns an empty array for a missing file, so comparing against expected bytes also fails when
// nothing was written.
QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(FavoritesTest, FolderListsSubfoldersAndLowerCaseUrlFilesOnly)
{
    QTemporaryDir dir;
    const QDir root(dir.path());
    root.mkpath("Links/Deeper");
    root.mkpath("News");
    // Home uses CRLF line ends. Mixed has a lower-case section and key with spaces around "=".
    // NoAddress has no URL line. Search has an upper-case extension and is expected to be left
    // out.
    WriteFile(root.filePath("Links/Home.url"), "[InternetShortcut]\r\nURL=http://home.example/\r\n");
    WriteFile(root.filePath("Mixed.url"), "[internetshortcut]\nIconIndex=0\nurl = https://mixed.example/\n");
    WriteFile(root.filePath("NoAddress.url"), "[InternetShortcut]\nIconIndex=0\n");
    WriteFile(root.filePath("Search.URL"), "[InternetShortcut]\nURL=http://search.example/\n");
    WriteFile(root.filePath("notes.txt"), "not a bookmark");
    // An address of over 3000 characters checks that reading does not cut it short.
    WriteFile(root.filePath("Long.url"), "[InternetShortcut]\nURL=http://x/" + QByteArray(3000, 'a') + "\n");
    // Symbolic links to a folder and to a .url file; neither appears in the expected list.
    QFile::link(root.filePath("Links"), root.filePath("LinkedFolder"));
    QFile::link(root.filePath("Links/Home.url"), root.filePath("Linked.url"));

    // Entries are sorted by name, folders and files together, as the order Links, Long, Mixed,
    // News, NoAddress shows.
    const QList<TFavoriteEntry> top = ReadFavoritesFolder(dir.path());
    QStringList names;
    for (const TFavoriteEntry &entry : top)
        names.append((entry.IsFolder ? "folder " : "") + entry.Name + (entry.IsFolder ? "" : " = " + entry.Address));
    // An address is read whole, for the import to refuse what is too long.
    EXPECT_EQ(names, QStringList({"folder Links", "Long = http://x/" + QString(3000, u'a'),
                                  "Mixed = https://mixed.example/", "folder News", "NoAddress = "}));

    // top[0] is the Links folder, whose entries are the Deeper folder and then Home.
    const QList<TFavoriteEntry> links = ReadFavoritesFolder(top[0].Path);
    ASSERT_EQ(links.size(), 2);
    EXPECT_TRUE(links[0].IsFolder);
    EXPECT_EQ(links[1].Name, "Home");
    EXPECT_EQ(links[1].Address, "http://home.example/");

    // A missing folder and an empty path both give an empty list rather than an error.
    EXPECT_TRUE(ReadFavoritesFolder(root.filePath("missing")).isEmpty());
    EXPECT_TRUE(ReadFavoritesFolder(QString()).isEmpty());
}

TEST(FavoritesTest, WriterMakesExactBytesAndNeverReplacesAFile)
{
    QTemporaryDir dir;
    TUrlFileWriter writer(dir.path());
    ASSERT_TRUE(writer.Write("Home", "http://a.example/"));
    const QByteArray home = ReadFile(dir.filePath("Home.url"));
    EXPECT_EQ(home, QByteArray("[InternetShortcut]\nURL=http://a.example/"));
    EXPECT_EQ(home.size(), 40);
    EXPECT_EQ(ReadUrlFile(dir.filePath("Home.url")), "http://a.example/");

    // A second bookmark of that name, in any case, leaves the file alone and
    // gets a file of its own.
    EXPECT_TRUE(writer.Write("HOME", "http://b.example/"));
    // A name differing only in letter case counts as taken, so "HOME" goes to "HOME (2).url" and
    // Home.url keeps its bytes.
    EXPECT_EQ(ReadFile(dir.filePath("Home.url")), home);
    EXPECT_EQ(ReadUrlFile(dir.filePath("HOME (2).url")), "http://b.example/");
    WriteFile(dir.filePath("work.url"), "mine");
    // Here a file already on disk, not written by this writer, makes Write return false and leaves
    // that file unchanged, whereas the name this writer had used itself got a number above.
    EXPECT_FALSE(TUrlFileWriter(dir.path()).Write("Work", "http://c.example/"));
    EXPECT_EQ(ReadFile(dir.filePath("work.url")), "mine");

    // Line breaks cannot add lines of their own.
    ASSERT_TRUE(writer.Write("Injected", "http://d.example/\r\n[Other]\nURL=file:///etc/passwd"));
    // CR and LF are dropped from the address, so everything stays on the one URL line and no
    // second section appears.
    EXPECT_EQ(ReadFile(dir.filePath("Injected.url")),
              QByteArray("[InternetShortcut]\nURL=http://d.example/[Other]URL=file:///etc/passwd"));
}

TEST(FavoritesTest, HostileTitlesStayInTheFolder)
{
    QTemporaryDir dir;
    const QDir root(dir.path());
    root.mkpath("inner");
    struct Case {
        QString title;
        QString fileName;
    };
    // Slashes and NUL become "_", and an empty title or ".." gets a "_" in front. The long title
    // is cut to 125 é: in UTF-8 that is 250 bytes, 254 with ".url", and one more é would pass the
    // 255-byte name limit.
    const Case cases[] = {
        {"../../escape", ".._.._escape.url"},
        {"..", "_...url"},
        {"", "_.url"},
        // Only what a name cannot hold is replaced.
        {QStringLiteral("a:b*c?d\"e<f>g|h\\i\nj/k\0l"), "a:b*c?d\"e<f>g|h\\i\nj_k_l.url"},
        {QString(300, u'é'), QString(125, u'é') + ".url"},
    };
    TUrlFileWriter writer(root.filePath("inner"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        EXPECT_TRUE(writer.Write(c.title, "http://x.example/"));
        EXPECT_TRUE(QFile::exists(root.filePath("inner/" + c.fileName)));
    }
    // Only the inner folder is at the top, so no title made a file outside the writer's folder.
    EXPECT_EQ(root.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"inner"}));
    // A link planted under the name after the folder was read is not written through.
    TUrlFileWriter late(root.filePath("inner"));
    // The link is planted after the writer was made and points to a file that does not exist.
    // Write must throw rather than create the target through it.
    ASSERT_TRUE(QFile::link(root.filePath("target"), root.filePath("inner/Late.url")));
    EXPECT_THROW(late.Write("Late", "http://x.example/"), Exception);
    EXPECT_FALSE(QFile::exists(root.filePath("target")));
}

// Builds rows with SQL on the Module the ImportDatabase fixture provides. Mode 4 rows are
// bookmarks and 0x8000 rows folders, as the tests use them.
class FavoritesStoreTest : public ImportDatabase {
protected:
    // Adds an item, and for a bookmark its address; returns the item's ID.
    int AddItem(int mode, const QString &title, int ownerID, const QString &address = QString())
    {
        int linkID = 0;
        if (mode == 4) {
            Module.Connection.Execute("INSERT INTO Links(Link, OwnerID) VALUES (?, 0)", {address});
            // The Links row is made first so its ID can go into the item's LinkID; its OwnerID is
            // left at 0.
            linkID = LastID("Links");
        }
        Module.Connection.Execute("INSERT INTO Items(Mode, Title, OwnerID, Flags, LinkID) VALUES (?, ?, ?, 0, ?)",
                                  {mode, title, ownerID, linkID});
        return LastID("Items");
    }
    int LastID(const char *table)
    {
        // max(ID) serves as the last inserted ID, since these tests only add rows.
        return QueryRows(Module.Connection, QStringLiteral("SELECT max(ID) FROM %1").arg(QLatin1String(table)))
            .value(0)
            .value(0)
            .toInt();
    }
    QStringList Titles()
    {
        QStringList titles;
        for (const QStringList &row : QueryRows(Module.Connection, "SELECT Title FROM Items ORDER BY ID"))
            titles.append(row.value(0));
        return titles;
    }
};

TEST_F(FavoritesStoreTest, SynchronisingAgainAddsNothingWhateverTheTitles)
{
    const int folder = AddItem(0x8000, "News/Old", 0);
    // Each repeat is 12 bytes in UTF-8, so 30 make 360 bytes, more than the 251 left beside
    // ".url".
    const QString accents = QString::fromUtf8("Ünïcödé ").repeated(30);  // over 251 bytes
    for (const QString &title : {QString("What is new?"), QString("a/b"), QString(".."), QString(""),
                                 QString(255, u'x'), accents, QString("C:\\dir\\file \"1\" <2> |3| *")})
        AddItem(4, title, 0, "http://example.org/" + title);
    AddItem(4, "Inside: 1/2", folder, "http://inside.example/");
    // Kept so the end can check that no row was added, renamed or removed.
    const QStringList titles = Titles();

    QTemporaryDir favorites;
    // One round imports first and then exports; the count is what the export wrote.
    auto synchronise = [&] {
        ImportFavorites(Module, favorites.path(), 0);
        return ExportFavorites(Module, favorites.path(), 0);
    };
    // 8 files: the seven top-level bookmarks plus the one inside the folder, whose name "News/Old"
    // becomes "News_Old".
    EXPECT_EQ(synchronise(), 8);
    for (const char *name : {"What is new?.url", "a_b.url", "_...url", "_.url", "C:\\dir\\file \"1\" <2> |3| *.url",
                             "News_Old/Inside: 1_2.url"})
        EXPECT_TRUE(QFile::exists(QDir(favorites.path()).filePath(QString::fromUtf8(name)))) << name;
    // Later rounds match the written files to the existing items and export nothing, even where
    // titles were changed or cut to make file names.
    EXPECT_EQ(synchronise(), 0);
    EXPECT_EQ(synchronise(), 0);
    EXPECT_EQ(Titles(), titles);
}

TEST_F(FavoritesStoreTest, WhatCannotBeReadOrHeldIsSkippedAndWhatWasDeletedStaysDeleted)
{
    QTemporaryDir favorites;
    const QDir in(favorites.path());
    in.mkpath("Old");
    in.mkpath("Locked");
    // 20 + 2027 = 2047 characters. Long.url is at the limit and is stored; Longer.url is one over
    // and goes to TooLong.
    const QString longAddress = "http://long.example/" + QString(2027, u'a');  // 2,047 characters
    WriteFile(in.filePath("Long.url"), "[InternetShortcut]\nURL=" + longAddress.toUtf8());
    WriteFile(in.filePath("Longer.url"), "[InternetShortcut]\nURL=" + longAddress.toUtf8() + "b");
    WriteFile(in.filePath("Old/Gone.url"), "[InternetShortcut]\nURL=http://gone.example/");
    WriteFile(in.filePath("Old/New.url"), "[InternetShortcut]\nURL=http://new.example/");
    WriteFile(in.filePath("Deleted.url"), "[InternetShortcut]\nURL=http://deleted.example/");
    WriteFile(in.filePath("Locked/Inside.url"), "[InternetShortcut]\nURL=http://inside.example/");
    // A pipe named like a bookmark must be reported as unreadable rather than stall the import.
    ASSERT_EQ(mkfifo(QFile::encodeName(in.filePath("Pipe.url")).constData(), 0600), 0);
    // Root reads any folder, whatever its permissions.
    const bool canLock = geteuid() != 0;
    // With only the owner's write bit, a reader other than root cannot list the folder.
    ASSERT_TRUE(QFile::setPermissions(in.filePath("Locked"), QFileDevice::WriteOwner));
    // In the recycle bin: the folder Old with Gone in it, and Deleted on its own.
    const int old = AddItem(0x8000, "Old", -1);
    AddItem(4, "Gone", old, "http://gone.example/");
    AddItem(4, "Deleted", -1, "http://deleted.example/");

    const TFavoritesImport result = ImportFavorites(Module, favorites.path(), 0);
    QStringList made;
    for (const TFavoriteItem &item : result.Made)
        made.append(QStringLiteral("%1 owner %2").arg(item.Title).arg(item.OwnerID));
    // New joins the folder Old although that folder is in the recycle bin, while Gone and Deleted
    // match deleted items and are not made again.
    QStringList expected = {"Long owner 0", QStringLiteral("New owner %1").arg(old)};
    // As root, Locked is readable, so it and its bookmark are made too, first in name order, with
    // Inside owned by Locked.
    if (!canLock)
        expected =
            QStringList{"Locked owner 0", QStringLiteral("Inside owner %1").arg(result.Made.value(0).ID)} + expected;
    EXPECT_EQ(made, expected);
    QStringList unreadable = {in.filePath("Pipe.url")};
    if (canLock)
        unreadable.prepend(in.filePath("Locked"));
    EXPECT_EQ(result.Unreadable, unreadable);
    EXPECT_EQ(result.TooLong, QStringList{in.filePath("Longer.url")});
    // The longest address is stored whole.
    EXPECT_EQ(QueryRows(Module.Connection,
                        "SELECT l.Link FROM Links l JOIN Items i ON i.LinkID = l.ID WHERE i.Title = 'Long'"),
              QList<QStringList>{{longAddress}});
    // Restores access so the temporary folder can be removed.
    QFile::setPermissions(in.filePath("Locked"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(FavoritesStoreTest, ImportMirrorsTheFolderOnceAndExportWritesOnlyWhatIsMissing)
{
    QTemporaryDir favorites;
    const QDir in(favorites.path());
    in.mkpath("Links");
    in.mkpath("News/Empty");
    WriteFile(in.filePath("Links/Home.url"), "[InternetShortcut]\r\nURL=http://home.example/\r\n");
    WriteFile(in.filePath("News/Paper.url"), "[InternetShortcut]\nURL=http://paper.example/");
    WriteFile(in.filePath("Top.url"), "[InternetShortcut]\nURL=http://top.example/");
    WriteFile(in.filePath("Search.URL"), "[InternetShortcut]\nURL=http://search.example/");
    // A folder of that name already at the top joins. A folder holding only a note is not exported.
    for (const char *row : {"(32768, 'News', 0, 0)", "(32768, 'Elsewhere', -1, 0)", "(32768, 'Jottings', 0, 1)"})
        Module.Connection.Execute(QStringLiteral("INSERT INTO Items(Mode, Title, OwnerID, Flags) VALUES ") + row);
    // Owner 3 is Jottings, the third row in an empty table, as owner 1 for News in the expected
    // list shows.
    Module.Connection.Execute("INSERT INTO Items(Mode, Title, OwnerID, Flags) VALUES (1, 'Note', 3, 0)");

    // Flags count up from those already under the same parent. At the top, News has 0 and Jottings
    // 1, so Links gets 2 and Top 3; under News, Empty gets 0 and Paper 1.
    const QList<TFavoriteItem> made = ImportFavorites(Module, favorites.path(), 0).Made;
    QStringList shown;
    for (const TFavoriteItem &item : made) {
        shown.append(QStringLiteral("%1 mode %2 owner %3 flags %4")
                         .arg(item.Title)
                         .arg(item.Mode)
                         .arg(item.OwnerID)
                         .arg(item.Flags));
        if (item.Mode == 4) {
            // Each bookmark's Links row must point back to its item through OwnerID.
            ASSERT_TRUE(Module.LinksTable.Locate("ID", item.LinkID));
            EXPECT_EQ(Module.LinksTable.FieldByName("OwnerID")->AsInteger(), item.ID);
        }
    }
    // Links is made first, and its ID is Home's owner.
    const int links = made.value(0).ID;
    EXPECT_EQ(shown,
              QStringList({"Links mode 32768 owner 0 flags 2", QString("Home mode 4 owner %1 flags 0").arg(links),
                           "Empty mode 32768 owner 1 flags 0", "Paper mode 4 owner 1 flags 1",
                           "Top mode 4 owner 0 flags 3"}));
    // A second import finds everything present, and an empty path imports nothing.
    EXPECT_TRUE(ImportFavorites(Module, favorites.path(), 0).Made.isEmpty());
    EXPECT_TRUE(ImportFavorites(Module, QString(), 0).Made.isEmpty());

    QTemporaryDir exported;
    const QString out = exported.filePath("Favorites");
    // 3 files: Top, Home and Paper. Search.URL was never imported, and no folder is made for the
    // empty folder, for Jottings holding only a note, or for Elsewhere in the recycle bin.
    EXPECT_EQ(ExportFavorites(Module, out, 0), 3);
    EXPECT_EQ(ReadFile(out + "/Top.url"), QByteArray("[InternetShortcut]\nURL=http://top.example/"));
    EXPECT_EQ(ReadFile(out + "/Links/Home.url"), QByteArray("[InternetShortcut]\nURL=http://home.example/"));
    EXPECT_EQ(ReadFile(out + "/News/Paper.url"), QByteArray("[InternetShortcut]\nURL=http://paper.example/"));
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"Links", "News", "Top.url"}));
    EXPECT_EQ(QDir(out + "/News").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"Paper.url"}));
    // Files already present are not written again.
    EXPECT_EQ(ExportFavorites(Module, out, 0), 0);

    // A link on disk where a folder would go is not followed.
    QTemporaryDir elsewhere;
    const QString linked = exported.filePath("Linked");
    ASSERT_TRUE(QDir().mkpath(linked));
    // The Links folder in the new target is a link to another folder. The export writes 2 files,
    // Top and Paper, skips Home beneath the link, and leaves the other folder empty.
    ASSERT_TRUE(QFile::link(elsewhere.path(), linked + "/Links"));
    EXPECT_EQ(ExportFavorites(Module, linked, 0), 2);
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

// A full disk (here: a file-size limit) fails the export and leaves no file
// under the bookmark's name, so the next export writes it whole.
TEST_F(FavoritesStoreTest, ExportOnAFullDiskLeavesNoFileBehind)
{
    AddItem(4, "Home", 0, "http://home.example/");
    QTemporaryDir favorites;
    {
        // While the limit is in scope the file, which needs 43 bytes, cannot be written whole.
        const FileSizeLimit full(16);
        EXPECT_THROW(ExportFavorites(Module, favorites.path(), 0), Exception);
    }
    // Hidden and system entries are listed too, so no partial or temporary file may remain.
    EXPECT_TRUE(QDir(favorites.path())
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                    .isEmpty());
    // The next export writes the bookmark whole under its own name.
    EXPECT_EQ(ExportFavorites(Module, favorites.path(), 0), 1);
    EXPECT_EQ(ReadFile(favorites.filePath("Home.url")), QByteArray("[InternetShortcut]\nURL=http://home.example/"));
}

// Bookmarks of one folder whose titles give the same file name each get a
// file of their own, numbered as file managers do, and stay one bookmark each
// through later synchronisations.
TEST_F(FavoritesStoreTest, BookmarksWhoseNamesMeetGetNumberedFiles)
{
    const QString longTitle(300, u'é');
    struct Case {
        QString title;
        QString fileName;
    };
    // "a/b" becomes "a_b" and takes that name first; "a_b" and "A_B" meet it, with letter case
    // ignored, and get (2) and (3). Both long titles are cut to 125 é and meet. The second is cut
    // to 123 é so that 246 bytes plus " (2).url" give 254, within 255.
    const Case cases[] = {
        {"a/b", "a_b.url"},
        {"a_b", "a_b (2).url"},
        {"A_B", "A_B (3).url"},
        {"x", "x.url"},
        {longTitle + "1", QString(125, u'é') + ".url"},
        {longTitle + "2", QString(123, u'é') + " (2).url"},
    };
    for (const Case &c : cases)
        AddItem(4, c.title, 0, "http://example.org/" + c.title);
    const QStringList titles = Titles();

    QTemporaryDir favorites;
    EXPECT_EQ(ExportFavorites(Module, favorites.path(), 0), 6);
    for (const Case &c : cases)
        EXPECT_EQ(ReadUrlFile(favorites.filePath(c.fileName)), "http://example.org/" + c.title)
            << c.fileName.toStdString();
    // Two rounds show that the numbered files are matched to their bookmarks, so nothing is made
    // or written again.
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(ImportFavorites(Module, favorites.path(), 0).Made.isEmpty());
        EXPECT_EQ(ExportFavorites(Module, favorites.path(), 0), 0);
    }
    EXPECT_EQ(Titles(), titles);
}

// Files and folders named on Windows in its code page (names that are not
// UTF-8) are imported under their names read as Windows-1252; one that cannot
// be read is named in the list of what was skipped.
TEST_F(FavoritesStoreTest, NamesThatAreNotUtf8AreImported)
{
    QTemporaryDir favorites;
    const QByteArray root = QFile::encodeName(favorites.path()) + '/';
    // POSIX calls on byte paths put exactly these bytes on disk as names; O_EXCL makes the call
    // fail if the file exists.
    const auto writeRaw = [](const QByteArray &path, const QByteArray &bytes) {
        const int handle = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(handle, 0) << path.constData();
        ASSERT_EQ(::write(handle, bytes.constData(), size_t(bytes.size())), bytes.size());
        ::close(handle);
    };
    // These names are bytes that are not valid UTF-8; the expected titles below are what the
    // import gives for them.
    writeRaw(root + "caf\xE9.url", "[InternetShortcut]\r\nURL=http://cafe.example/\r\n");
    ASSERT_EQ(::mkdir((root + "Men\xFC").constData(), 0700), 0);
    writeRaw(root + "Men\xFC/Z\xFCrich \x80.url", "[InternetShortcut]\nURL=http://zurich.example/");
    // A pipe with such a name must appear in the skipped list under a readable form of its name.
    ASSERT_EQ(::mkfifo((root + "pip\xE9.url").constData(), 0600), 0);

    const TFavoritesImport result = ImportFavorites(Module, favorites.path(), 0);
    QStringList made;
    for (const TFavoriteItem &item : result.Made)
        made.append(item.Title);
    // The folder and its bookmark come before café, following the folder walk.
    EXPECT_EQ(made, QStringList({"Menü", "Zürich €", "café"}));
    // Only two Links rows, since the pipe gave none.
    EXPECT_EQ(QueryRows(Module.Connection, "SELECT Link FROM Links ORDER BY ID"),
              (QList<QStringList>{{"http://zurich.example/"}, {"http://cafe.example/"}}));
    EXPECT_EQ(result.Unreadable, QStringList{favorites.filePath("pipé.url")});
    // A second import makes nothing, so the re-read names match the stored titles.
    EXPECT_TRUE(ImportFavorites(Module, favorites.path(), 0).Made.isEmpty());
}

}  // namespace
