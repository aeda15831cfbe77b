/*
 * Checks the helpers behind the program's list of database files: how a chosen path is shortened
 * for storage and expanded back, how a file size is shown as text, and how the list is written to
 * an ini section. The writer must follow two rules: a shorter list leaves the keys of a longer
 * earlier one in place, and a list with an entry that cannot be stored throws and leaves the
 * section unchanged.
 */
#include "store/DatabaseList.h"
#include "platform/core/Exception.h"
#include "platform/ini/IniFile.h"
#include "store/Database.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(DatabaseListTest, StoredNamesAndFilePaths)
{
    // The folder ends in a slash, so a file name joined to it follows directly.
    const QString settings = QStringLiteral("/home/ann/.local/share/Corvessa Software/Tandrel/");
    // Each pair is a chosen path and the name expected to be stored. A file directly in the
    // settings folder keeps only its name, while one in a subfolder, or in a folder differing only
    // in letter case, keeps its full path. A path with no extension gets ".mdb", but any other
    // extension is kept; "/tmp/v1.2/notes" shows that a dot in a folder name does not count as an
    // extension.
    const std::pair<QString, QString> stored[] = {
        {settings + "work.mdb", "work.mdb"},
        {settings + "sub/work.mdb", settings + "sub/work.mdb"},
        {"/home/ann/.local/share/corvessa software/Tandrel/work.mdb",
         "/home/ann/.local/share/corvessa software/Tandrel/work.mdb"},
        {settings + "plain", "plain.mdb"},
        {"/tmp/archive.old", "/tmp/archive.old"},
        {"/tmp/v1.2/notes", "/tmp/v1.2/notes.mdb"},
    };
    for (const auto &[chosen, name] : stored)
        EXPECT_EQ(StoredDatabaseName(settings, chosen), name) << chosen.toStdString();

    // A bare name is placed in the settings folder, and an absolute path is returned as given.
    EXPECT_EQ(DatabaseFullPath(settings, "sample.mdb"), settings + "sample.mdb");
    EXPECT_EQ(DatabaseFullPath(settings, "/data/work.mdb"), "/data/work.mdb");
}

TEST(DatabaseListTest, SizeText)
{
    // Anything below 1024 bytes, a negative length included, is "0 Kb", and kilobytes are whole
    // numbers up to 1023. From 1048576 bytes on, megabytes are shown with one decimal and the
    // separator passed in: 1572864 / 1048576 = 1.5, shown as "1,5 Mb".
    const std::pair<qint64, const char *> sizes[] = {{-1, "0 Kb"},         {1023, "0 Kb"},      {1024, "1 Kb"},
                                                     {1048575, "1023 Kb"}, {1048576, "1,0 Mb"}, {1572864, "1,5 Mb"}};
    for (const auto &[length, text] : sizes)
        EXPECT_EQ(DatabaseSizeText(length, u','), text) << length;
}

// Writing never removes keys of an earlier, longer list.
TEST(DatabaseListTest, WriterKeepsLaterKeys)
{
    QTemporaryDir dir;
    TIniFile ini(dir.filePath("Tandrel.ini"));
    // Three entries with the third active, then one entry. Only the count and the active index
    // change; Database1 and Database2 from the first write remain.
    WriteDatabaseList(ini, {"a.mdb", "/data/b.mdb", "c.mdb"}, 2);
    WriteDatabaseList(ini, {"a.mdb"}, 0);
    EXPECT_EQ(ini.ReadSectionValues("Databases"), (QStringList{"ActiveDatabase=0", "DatabaseCount=1", "Database0=a.mdb",
                                                               "Database1=/data/b.mdb", "Database2=c.mdb"}));
}

// The list is written whole or not at all: a path that cannot be stored
// leaves the earlier list as it was, never a count without its entries.
TEST(DatabaseListTest, AListThatCannotBeWrittenWholeLeavesTheEarlierOne)
{
    QTemporaryDir dir;
    TIniFile ini(dir.filePath("Tandrel.ini"));
    WriteDatabaseList(ini, {"a.mdb"}, 0);
    // The newline in the second entry makes the write throw, and the section read back is still
    // the one-entry list written before.
    EXPECT_THROW(WriteDatabaseList(ini, {"b.mdb", "bad\nname.mdb", "c.mdb"}, 2), Exception);
    EXPECT_EQ(ini.ReadSectionValues("Databases"),
              (QStringList{"ActiveDatabase=0", "DatabaseCount=1", "Database0=a.mdb"}));
}
