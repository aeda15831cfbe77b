#include "store/Leftovers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

void Touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("data");
}

QStringList FilesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The temporary folder is a private one while the object lives.
class PrivateTemporaryFolder {
public:
    PrivateTemporaryFolder() : Old(qgetenv("TMPDIR")) { qputenv("TMPDIR", QFile::encodeName(Folder.path())); }
    ~PrivateTemporaryFolder()
    {
        if (Old.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", Old);
    }
    QString Path() const { return Folder.path(); }

private:
    QTemporaryDir Folder;
    QByteArray Old;
};

}  // namespace

TEST(LeftoversTest, WorkFileNamesAndTheirTargets)
{
    EXPECT_EQ(WorkFileTarget("/home/u/out.zip.Ab12Cd.backup"), "/home/u/out.zip");
    EXPECT_EQ(WorkFileTarget("/s/sample.mdb.x9Y8z7.compact"), "/s/sample.mdb");
    EXPECT_EQ(WorkFileTarget("/s/sample.mdb"), "/s/sample.mdb");
    for (const char *name : {"a.mdb.Ab12Cd.compact", "a.mdb.Ab12Cd.compact-journal", "b.zip.000000.backup",
                             "backup.mdb.ZZZZZZ.restore", "x.Ab12Cd.backup-wal", "out.zip.LjKbMS.backup.4kt7np"})
        EXPECT_TRUE(IsWorkFileName(name)) << name;
    for (const char *name : {"a.mdb", "a.mdb.compact", "Ab12Cd.compact", "a.mdb.Ab12C.compact", "a.mdb.Ab12Cde.backup",
                             "a.mdb.Ab12Cd.compact.txt", "a.mdb.Ab-2Cd.restore", "out.zip.LjKbMS.backup.4kt7"})
        EXPECT_FALSE(IsWorkFileName(name)) << name;
}

// What killed runs left goes, in the settings folder, the folders given and
// those a record names; the user's files and other programs' folders stay.
TEST(LeftoversTest, StartRemovesWhatKilledRunsLeftAndNothingElse)
{
    QTemporaryDir settings, databases, archives;
    const PrivateTemporaryFolder temporary;
    const QStringList work{"sample.mdb.Ab12Cd.compact", "sample.mdb.Ab12Cd.compact-journal",
                           "backup.mdb.Qq12Ww.restore"};
    const QStringList users{"sample.mdb", "notes.txt", "sample.mdb.compact", "a.mdb.Ab12Cd.compact.txt"};
    for (const QString &name : work + users) {
        Touch(settings.filePath(name));
        Touch(databases.filePath(name));
    }
    Touch(archives.filePath("out.zip.Zz9Yy8.backup"));
    Touch(archives.filePath("out.zip"));
    Touch(temporary.Path() + "/Tandrel-Ab12Cd/restored.mdb");
    Touch(temporary.Path() + "/Tandrel-Ab12Cd/sample.mdb");
    Touch(temporary.Path() + "/Tandrel-Xy12Zz/report.html");
    Touch(temporary.Path() + "/Other-Ab12Cd/sample.mdb");
    QFile::link(databases.filePath("sample.mdb"), settings.filePath("link.Ab12Cd.compact"));

    {
        // The record of a backup that never finished.
        const WorkFolderRecord record(settings.path(), archives.path());
        RemoveLeftovers(settings.path() + '/', {databases.path()});
    }

    QStringList kept = users;
    kept.append("link.Ab12Cd.compact");  // a link is never ours
    kept.sort();
    EXPECT_EQ(FilesIn(settings.path()), kept);
    EXPECT_EQ(FilesIn(databases.path()),
              (QStringList{"a.mdb.Ab12Cd.compact.txt", "notes.txt", "sample.mdb", "sample.mdb.compact"}));
    EXPECT_EQ(FilesIn(archives.path()), QStringList{"out.zip"});
    EXPECT_EQ(FilesIn(temporary.Path()), (QStringList{"Other-Ab12Cd", "Tandrel-Xy12Zz"}));
    // The record goes too: the next start looks there no more.
    RemoveLeftovers(settings.path(), {});
    EXPECT_EQ(FilesIn(settings.path()), kept);
}
