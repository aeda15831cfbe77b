#include "store/Backup.h"
#include "platform/zip/ZipArchive.h"
#include "store/DatabaseFileFixture.h"

#include <QFileInfo>
#include <zip.h>

namespace {

const QString Password = QStringLiteral("KOPRELTUX");

class BackupTest : public DatabaseFileFixture {
protected:
    QString Archive = Dir.filePath(QStringLiteral("backup.zip"));
    QTemporaryDir Settings;

    // An archive of the given entries (name, bytes), encrypted with Password.
    void WriteArchive(const QString &path, const QList<std::pair<QString, QByteArray>> &entries)
    {
        QTemporaryDir scratch;
        ZipArchive archive(path, ZipArchive::Mode::Create);
        for (const auto &[name, bytes] : entries) {
            const QString file = scratch.filePath(QString::number(qHash(name)));
            QFile out(file);
            out.open(QIODevice::WriteOnly);
            out.write(bytes);
            out.close();
            archive.AddEncryptedFile(file, name, Password);
        }
        archive.Save();
    }
};

}  // namespace

TEST(BackupNamesTest, ArchiveAndRestoredNames)
{
    const std::pair<const char *, const char *> suggested[] = {
        {"/data/sample.mdb", "sample.zip"}, {"notes.MDB", "notes.zip"}, {"abc", "abc.zip"}, {"mdb", "mdb.zip"}};
    for (const auto &[database, archive] : suggested)
        EXPECT_EQ(SuggestedArchiveName(database), archive) << database;

    QTemporaryDir settings;
    const auto restored = [&](const char *archive) {
        return QFileInfo(RestoredDatabasePath(settings.path(), archive)).fileName();
    };
    EXPECT_EQ(restored("/x/backup.ZIP"), "backup.mdb");
    EXPECT_EQ(restored("backup.arc"), "backup.arc.mdb");
    EXPECT_EQ(restored("zip"), "zip.mdb");
    QFile(settings.filePath("backup.mdb")).open(QIODevice::WriteOnly);
    EXPECT_EQ(restored("backup.zip"), "backup[2].mdb");
    QFile(settings.filePath("backup[2].mdb")).open(QIODevice::WriteOnly);
    EXPECT_EQ(restored("backup.zip"), "backup[3].mdb");
}

// One AES-256 entry named like the database, which opens only with the
// password, and a restore that gives back the same rows under a new name.
TEST_F(BackupTest, BackupAndRestoreRoundTrip)
{
    BackupDatabase(Path, Archive, Key, Password);
    {
        const ZipArchive archive(Archive, ZipArchive::Mode::Read);
        ASSERT_EQ(archive.EntryCount(), 1);
        EXPECT_EQ(archive.EntryName(0), "sample.mdb");
        EXPECT_EQ(archive.EncryptionMethod(0), ZIP_EM_AES_256);
        EXPECT_THROW(archive.ExtractEntry(0, QStringLiteral("guess"), Dir.filePath("guess.mdb")), Exception);
        EXPECT_FALSE(QFile::exists(Dir.filePath("guess.mdb")));
    }
    EXPECT_EQ(FilesIn(Dir.path()), (QStringList{"backup.zip", "sample.mdb"}));

    const QString restored = RestoreBackup(Archive, Settings.path(), Key, Password);
    EXPECT_EQ(restored, Settings.filePath("backup.mdb"));
    EXPECT_EQ(Titles(restored), Titles(Path));
    EXPECT_EQ(QFileInfo(restored).permissions() & 0x0077, 0);
    // A second restore never overwrites the first.
    EXPECT_EQ(RestoreBackup(Archive, Settings.path(), Key, Password), Settings.filePath("backup[2].mdb"));
    EXPECT_EQ(FilesIn(Settings.path()), (QStringList{"backup.mdb", "backup[2].mdb"}));
}

TEST_F(BackupTest, BackupReplacesAnOldArchiveAndNeverTheDatabase)
{
    WriteArchive(Archive, {{"old1.mdb", "one"}, {"old2.txt", "two"}});
    BackupDatabase(Path, Archive, Key, Password);
    EXPECT_EQ(BackupEntryName(Archive), "sample.mdb");

    const QByteArray database = FileBytes(Path);
    EXPECT_THROW(BackupDatabase(Path, Path, Key, Password), Exception);
    EXPECT_THROW(BackupDatabase(Path, Dir.path() + "/./sample.mdb", Key, Password), Exception);
    EXPECT_EQ(FileBytes(Path), database);

    // A failed backup leaves the old archive and no temporary file.
    const QByteArray archive = FileBytes(Archive);
    EXPECT_THROW(BackupDatabase(Path, Archive, QStringLiteral("wrong key"), Password), Exception);
    EXPECT_EQ(FileBytes(Archive), archive);
    EXPECT_EQ(FilesIn(Dir.path()), (QStringList{"backup.zip", "sample.mdb"}));
}

// Anything but one database entry of this program is refused, and nothing is
// added to the settings folder.
TEST_F(BackupTest, RestoreRefusesWhatIsNoBackup)
{
    WriteArchive(Archive, {{"a.mdb", "one"}, {"b.mdb", "two"}});
    EXPECT_THROW(RestoreBackup(Archive, Settings.path(), Key, Password), WrongBackupArchive);
    WriteArchive(Archive, {{"data.txt", "text"}});
    EXPECT_THROW(BackupEntryName(Archive), WrongBackupArchive);
    WriteArchive(Archive, {{"folder/mdb", "short"}});
    EXPECT_THROW(BackupEntryName(Archive), WrongBackupArchive);

    WriteArchive(Archive, {{"../../evil.mdb", "not a database"}});
    EXPECT_EQ(BackupEntryName(Archive), "evil.mdb");
    EXPECT_THROW(RestoreBackup(Archive, Settings.path(), Key, Password), Exception);
    EXPECT_THROW(RestoreBackup(Dir.filePath("missing.zip"), Settings.path(), Key, Password), Exception);

    BackupDatabase(Path, Archive, Key, Password);
    EXPECT_THROW(RestoreBackup(Archive, Settings.path(), Key, QStringLiteral("wrong")), Exception);
    EXPECT_THROW(RestoreBackup(Archive, Settings.path(), QStringLiteral("other key"), Password), Exception);
    EXPECT_TRUE(FilesIn(Settings.path()).isEmpty());
}
