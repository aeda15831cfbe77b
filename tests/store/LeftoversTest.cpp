#include "store/Leftovers.h"
#include "platform/core/Exception.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>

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
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
}

// What a run killed at work leaves: the record and the file.
void LeftByAKilledRun(const QString &settings, const QString &path)
{
    RecordWorkFile(settings, path);
    Touch(path);
}

// Files of the user's that look like work files, and other files of theirs.
const QStringList UserFiles{"taxes.2023Q4.backup",
                            "thesis.draft1.compact",
                            "budget.v2024a.restore",
                            "Q3 notes.abcdef.backup",
                            "sample.mdb.Xx12Yy.compact",
                            "sample.mdb.Xx12Yy.compact-journal",
                            "out.zip.Zz9Yy8.backup.4kt7np",
                            "sample.mdb",
                            "notes.txt"};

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
    EXPECT_EQ(WorkFileTarget("/s/sample.mdb.x9Y8z7.compact-journal"), "/s/sample.mdb");
    EXPECT_EQ(WorkFileTarget("/s/sample.mdb"), "/s/sample.mdb");
    for (const char *name : {"a.mdb.Ab12Cd.compact", "b.zip.000000.backup", "backup.mdb.ZZZZZZ.restore"})
        EXPECT_TRUE(IsWorkFileName(name)) << name;
    for (const char *name : {"a.mdb", "a.mdb.compact", "Ab12Cd.compact", "a.mdb.Ab12C.compact", "a.mdb.Ab12Cde.backup",
                             "a.mdb.Ab12Cd.compact.txt", "a.mdb.Ab-2Cd.restore", "a.mdb.Ab12Cd.compact-journal",
                             "out.zip.LjKbMS.backup.4kt7np", ""})
        EXPECT_FALSE(IsWorkFileName(name)) << name;
}

// A start removes exactly the work files killed runs recorded, with their
// journals and the zip library's file; files of the user's that look like
// work files stay, in the settings folder, beside a database and in a folder
// where archives are written, whatever an earlier version's record names.
TEST(LeftoversTest, StartRemovesWhatKilledRunsRecordedAndNothingElse)
{
    QTemporaryDir settings, databases, archives;
    const PrivateTemporaryFolder temporary;
    for (const QTemporaryDir *folder : {&settings, &databases, &archives}) {
        for (const QString &name : UserFiles)
            Touch(folder->filePath(name));
    }
    LeftByAKilledRun(settings.path(), databases.filePath("sample.mdb.Ab12Cd.compact"));
    Touch(databases.filePath("sample.mdb.Ab12Cd.compact-journal"));
    LeftByAKilledRun(settings.path(), archives.filePath("out.zip.Qq12Ww.backup"));
    LeftByAKilledRun(settings.path(), archives.filePath("out.zip.Rr34Tt.backup"));
    Touch(archives.filePath("out.zip.Rr34Tt.backup.p0Oi9u"));
    // Beside them, the user's files of work-file shapes that no run recorded,
    // and near the zip library's names: all stay.
    const QStringList shapedUserFiles{"out.zip.Rr34Tt.backup.p0Oi9u7", "out.zip.Rr34Tt.backup.old",
                                      "out.zip.Rr34Tt.backup.p0-i9u", "out.zip.Zz99Yy.backup",
                                      "out.zip.Zz99Yy.backup.p0Oi9u"};
    for (const QString &name : shapedUserFiles)
        Touch(archives.filePath(name));
    LeftByAKilledRun(settings.path(), settings.filePath("backup.mdb.Qq12Ww.restore"));
    // Killed after the record was written, before the file was made.
    RecordWorkFile(settings.path(), settings.filePath("other.mdb.Kk12Ll.restore"));
    // The record an earlier version left names folders, never files.
    {
        QFile old(settings.filePath("WorkFolders.lst"));
        old.open(QIODevice::WriteOnly);
        old.write(QFile::encodeName(archives.path() + '\n' + databases.path() + '\n'));
    }
    Touch(temporary.Path() + "/Tandrel-Ab12Cd/restored.mdb");
    Touch(temporary.Path() + "/Tandrel-Ab12Cd/sample.mdb");
    Touch(temporary.Path() + "/Tandrel-Xy12Zz/report.html");
    Touch(temporary.Path() + "/Other-Ab12Cd/sample.mdb");

    const QStringList removed = RemoveLeftovers(settings.path());

    QStringList kept = UserFiles;
    kept.sort();
    EXPECT_EQ(FilesIn(settings.path()), kept);
    EXPECT_EQ(FilesIn(databases.path()), kept);
    QStringList keptInArchives = kept + shapedUserFiles;
    keptInArchives.sort();
    EXPECT_EQ(FilesIn(archives.path()), keptInArchives);
    // Folders named as an earlier version named its own are nobody's to remove.
    EXPECT_EQ(FilesIn(temporary.Path()), (QStringList{"Other-Ab12Cd", "Tandrel-Ab12Cd", "Tandrel-Xy12Zz"}));
    EXPECT_TRUE(removed.contains(archives.filePath("out.zip.Rr34Tt.backup.p0Oi9u"))) << removed.join(' ').toStdString();
    // The record went too: a later start removes nothing.
    Touch(databases.filePath("sample.mdb.Ab12Cd.compact"));
    EXPECT_TRUE(RemoveLeftovers(settings.path()).isEmpty());
    EXPECT_TRUE(QFile::exists(databases.filePath("sample.mdb.Ab12Cd.compact")));
}

// A record someone else wrote or damaged removes nothing but regular files
// named as work files: no other name, no link or what it points to, no
// folder or other kind of file, no relative path.
TEST(LeftoversTest, RecordedPathsThatAreNoWorkFilesStay)
{
    QTemporaryDir settings, user;
    Touch(user.filePath("notes.txt"));
    Touch(user.filePath("taxes.2023Q4.backup"));
    QDir(user.path()).mkdir("folder.Ab12Cd.backup");
    Touch(user.filePath("folder.Ab12Cd.backup/inside.txt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(user.filePath("pipe.Ab12Cd.backup")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(user.filePath("taxes.2023Q4.backup"), user.filePath("link.Ab12Cd.compact")));
    ASSERT_TRUE(QFile::link(user.filePath("notes.txt"), user.filePath("note.Ab12Cd.compact")));
    const QStringList before = FilesIn(user.path());
    for (const QString &recorded :
         {user.filePath("notes.txt"), user.filePath("folder.Ab12Cd.backup"),
          user.filePath("folder.Ab12Cd.backup/inside.txt"), user.filePath("pipe.Ab12Cd.backup"),
          user.filePath("link.Ab12Cd.compact"), user.filePath("note.Ab12Cd.compact"), QString("taxes.2023Q4.backup"),
          user.filePath("../") + QFileInfo(user.path()).fileName()})
        RecordWorkFile(settings.path(), recorded);

    const QString current = QDir::currentPath();
    QDir::setCurrent(user.path());
    EXPECT_TRUE(RemoveLeftovers(settings.path()).isEmpty());
    QDir::setCurrent(current);
    EXPECT_EQ(FilesIn(user.path()), before);
    EXPECT_TRUE(QFile::exists(user.filePath("folder.Ab12Cd.backup/inside.txt")));
    EXPECT_TRUE(FilesIn(settings.path()).isEmpty());
}

// A work file's name is recorded while it lives, so that a start in the
// meantime knows it, and dropped when it goes, whether it was removed or
// kept; a name that cannot be recorded makes no file.
TEST(LeftoversTest, WorkFilesAreRecordedWhileTheyLive)
{
    QTemporaryDir settings, folder;
    const QString target = folder.filePath("out.zip");
    {
        const WorkFile work(settings.path(), target, "backup");
        EXPECT_TRUE(IsWorkFileName(QFileInfo(work.Path()).fileName())) << work.Path().toStdString();
        EXPECT_EQ(WorkFileTarget(work.Path()), target);
        EXPECT_EQ(QFileInfo(work.Path()).size(), 0);
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(work.Path()).constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u);
        EXPECT_EQ(RemoveLeftovers(settings.path()), QStringList{work.Path()});
    }
    {
        WorkFile work(settings.path(), target, "backup");
        ASSERT_TRUE(QFile::rename(work.Path(), target));
        work.Keep();
    }
    EXPECT_EQ(FilesIn(folder.path()), QStringList{"out.zip"});
    EXPECT_TRUE(FilesIn(settings.path()).isEmpty());

    EXPECT_THROW(WorkFile(settings.path(), folder.filePath("missing/out.zip"), "backup"), Exception);
    EXPECT_TRUE(FilesIn(settings.path()).isEmpty());
    EXPECT_THROW(WorkFile(settings.filePath("missing"), target, "backup"), Exception);
    EXPECT_EQ(FilesIn(folder.path()), QStringList{"out.zip"});
}
