#include "store/Favorites.h"

#include "store/ImportDatabase.h"

#include "platform/core/Exception.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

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
    WriteFile(root.filePath("Links/Home.url"), "[InternetShortcut]\r\nURL=http://home.example/\r\n");
    WriteFile(root.filePath("Mixed.url"), "[internetshortcut]\nIconIndex=0\nurl = https://mixed.example/\n");
    WriteFile(root.filePath("NoAddress.url"), "[InternetShortcut]\nIconIndex=0\n");
    WriteFile(root.filePath("Search.URL"), "[InternetShortcut]\nURL=http://search.example/\n");
    WriteFile(root.filePath("notes.txt"), "not a bookmark");
    WriteFile(root.filePath("Long.url"), "[InternetShortcut]\nURL=http://x/" + QByteArray(3000, 'a') + "\n");
    QFile::link(root.filePath("Links"), root.filePath("LinkedFolder"));
    QFile::link(root.filePath("Links/Home.url"), root.filePath("Linked.url"));

    const QList<TFavoriteEntry> top = ReadFavoritesFolder(dir.path());
    QStringList names;
    for (const TFavoriteEntry &entry : top)
        names.append((entry.IsFolder ? "folder " : "") + entry.Name + (entry.IsFolder ? "" : " = " + entry.Address));
    EXPECT_EQ(names, QStringList({"folder Links", "Long = http://x/" + QString(2047 - 9, u'a'),
                                  "Mixed = https://mixed.example/", "folder News", "NoAddress = "}));

    const QList<TFavoriteEntry> links = ReadFavoritesFolder(top[0].Path);
    ASSERT_EQ(links.size(), 2);
    EXPECT_TRUE(links[0].IsFolder);
    EXPECT_EQ(links[1].Name, "Home");
    EXPECT_EQ(links[1].Address, "http://home.example/");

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

    // A second bookmark of that name, in any case, leaves the file alone.
    EXPECT_FALSE(writer.Write("HOME", "http://b.example/"));
    WriteFile(dir.filePath("work.url"), "mine");
    EXPECT_FALSE(TUrlFileWriter(dir.path()).Write("Work", "http://c.example/"));
    EXPECT_EQ(ReadFile(dir.filePath("work.url")), "mine");

    // Line breaks cannot add lines of their own.
    ASSERT_TRUE(writer.Write("Injected", "http://d.example/\r\n[Other]\nURL=file:///etc/passwd"));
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
    const Case cases[] = {
        {"../../escape", ".._.._escape.url"},
        {"..", "_...url"},
        {"", "_.url"},
        {"a:b*c?d\"e<f>g|h\\i\nj", "a_b_c_d_e_f_g_h_i_j.url"},
        {QString(300, u'é'), QString(125, u'é') + ".url"},
    };
    TUrlFileWriter writer(root.filePath("inner"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        EXPECT_TRUE(writer.Write(c.title, "http://x.example/"));
        EXPECT_TRUE(QFile::exists(root.filePath("inner/" + c.fileName)));
    }
    EXPECT_EQ(root.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"inner"}));
    // A link planted under the name after the folder was read is not written through.
    TUrlFileWriter late(root.filePath("inner"));
    ASSERT_TRUE(QFile::link(root.filePath("target"), root.filePath("inner/Late.url")));
    EXPECT_THROW(late.Write("Late", "http://x.example/"), Exception);
    EXPECT_FALSE(QFile::exists(root.filePath("target")));
}

using FavoritesStoreTest = ImportDatabase;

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
    // A folder of that name already at the top joins; one in the recycle bin does not. A folder holding only a
    // note is not exported.
    for (const char *row : {"(32768, 'News', 0, 0)", "(32768, 'Links', -1, 0)", "(32768, 'Jottings', 0, 1)"})
        Module.Connection.Execute(QStringLiteral("INSERT INTO Items(Mode, Title, OwnerID, Flags) VALUES ") + row);
    Module.Connection.Execute("INSERT INTO Items(Mode, Title, OwnerID, Flags) VALUES (1, 'Note', 3, 0)");

    const QList<TFavoriteItem> made = ImportFavorites(Module, favorites.path(), 0);
    QStringList shown;
    for (const TFavoriteItem &item : made) {
        shown.append(QStringLiteral("%1 mode %2 owner %3 flags %4")
                         .arg(item.Title)
                         .arg(item.Mode)
                         .arg(item.OwnerID)
                         .arg(item.Flags));
        if (item.Mode == 4) {
            ASSERT_TRUE(Module.LinksTable.Locate("ID", item.LinkID));
            EXPECT_EQ(Module.LinksTable.FieldByName("OwnerID")->AsInteger(), item.ID);
        }
    }
    const int links = made.value(0).ID;
    EXPECT_EQ(shown,
              QStringList({"Links mode 32768 owner 0 flags 2", QString("Home mode 4 owner %1 flags 0").arg(links),
                           "Empty mode 32768 owner 1 flags 0", "Paper mode 4 owner 1 flags 1",
                           "Top mode 4 owner 0 flags 3"}));
    EXPECT_TRUE(ImportFavorites(Module, favorites.path(), 0).isEmpty());
    EXPECT_TRUE(ImportFavorites(Module, QString(), 0).isEmpty());

    QTemporaryDir exported;
    const QString out = exported.filePath("Favorites");
    EXPECT_EQ(ExportFavorites(Module, out, 0), 3);
    EXPECT_EQ(ReadFile(out + "/Top.url"), QByteArray("[InternetShortcut]\nURL=http://top.example/"));
    EXPECT_EQ(ReadFile(out + "/Links/Home.url"), QByteArray("[InternetShortcut]\nURL=http://home.example/"));
    EXPECT_EQ(ReadFile(out + "/News/Paper.url"), QByteArray("[InternetShortcut]\nURL=http://paper.example/"));
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"Links", "News", "Top.url"}));
    EXPECT_EQ(QDir(out + "/News").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"Paper.url"}));
    EXPECT_EQ(ExportFavorites(Module, out, 0), 0);

    // A link on disk where a folder would go is not followed.
    QTemporaryDir elsewhere;
    const QString linked = exported.filePath("Linked");
    ASSERT_TRUE(QDir().mkpath(linked));
    ASSERT_TRUE(QFile::link(elsewhere.path(), linked + "/Links"));
    EXPECT_EQ(ExportFavorites(Module, linked, 0), 2);
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

}  // namespace
