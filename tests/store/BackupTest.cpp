/*
 * Covers backing up a database into a password-encrypted ZIP archive and restoring it into the
 * settings folder. It exercises BackupDatabase, RestoreBackup, BackupEntryName, the two name
 * helpers and the read-back check ZipArchive::CheckEntry. Each fixture test starts from the
 * database at Path and writes Archive beside it in Dir. ZipPatching then rewrites header fields or
 * single bytes of a saved archive to stand for damage, or for archives written by other tools.
 * After each step the assertions look at the thrown Exception, the files left in Dir and in the
 * settings folder, and the titles read back through Titles.
 */
#include "store/Backup.h"
#include "platform/zip/ZipArchive.h"
#include "store/DatabaseFileFixture.h"
#include "store/Leftovers.h"
#include "store/ZipPatching.h"
#include "support/Faults.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <functional>
#include <zip.h>

namespace {

// The password of every archive these tests write or read; the compressed-entry test passes the
// same text straight to libzip, so the two must stay equal.
const QString Password = QStringLiteral("KOPRELTUX");

class BackupTest : public DatabaseFileFixture {
protected:
    // The archive sits in the same folder as the database, which is why several tests expect Dir
    // to hold exactly these two files and nothing else.
    QString Archive = Dir.filePath(QStringLiteral("backup.zip"));

    // An archive of the given entries (name, bytes), encrypted with Password.
    void WriteArchive(const QString &path, const QList<std::pair<QString, QByteArray>> &entries)
    {
        QTemporaryDir scratch;
        ZipArchive archive(path, ZipArchive::Mode::Create);
        for (const auto &[name, bytes] : entries) {
            // The scratch file is named after a hash of the entry name, so names such as
            // "../../evil.mdb" or "folder/mdb" only ever become entry names and never a path
            // inside scratch.
            const QString file = scratch.filePath(QString::number(qHash(name)));
            QFile out(file);
            out.open(QIODevice::WriteOnly);
            out.write(bytes);
            out.close();
            archive.AddEncryptedFile(file, name, Password);
        }
        // The archive is saved while the scratch files still exist; scratch is declared first, so
        // it is destroyed after archive.
        archive.Save();
    }
};

}  // namespace

TEST(BackupNamesTest, ArchiveAndRestoredNames)
{
    // A trailing ".mdb", in any case, becomes ".zip" and the folder is dropped: "/data/sample.mdb"
    // gives "sample.zip". A name without that ending gets ".zip" appended, even "mdb" with no dot.
    const std::pair<const char *, const char *> suggested[] = {
        {"/data/sample.mdb", "sample.zip"}, {"notes.MDB", "notes.zip"}, {"abc", "abc.zip"}, {"mdb", "mdb.zip"}};
    for (const auto &[database, archive] : suggested)
        EXPECT_EQ(SuggestedArchiveName(database), archive) << database;

    QTemporaryDir settings;
    // Only the file name is compared, because the folder is always the settings folder given here.
    const auto restored = [&](const char *archive) {
        return QFileInfo(RestoredDatabasePath(settings.path(), archive)).fileName();
    };
    EXPECT_EQ(restored("/x/backup.ZIP"), "backup.mdb");
    // Only a ".zip" ending is taken off, so "backup.arc" keeps its extension and gains ".mdb".
    EXPECT_EQ(restored("backup.arc"), "backup.arc.mdb");
    EXPECT_EQ(restored("zip"), "zip.mdb");
    // An empty file now holds the name, so the next restore is numbered: backup.mdb taken gives
    // backup[2].mdb, and with that taken too, backup[3].mdb.
    QFile(settings.filePath("backup.mdb")).open(QIODevice::WriteOnly);
    EXPECT_EQ(restored("backup.zip"), "backup[2].mdb");
    QFile(settings.filePath("backup[2].mdb")).open(QIODevice::WriteOnly);
    EXPECT_EQ(restored("backup.zip"), "backup[3].mdb");
}

// One AES-256 entry named like the database, which opens only with the
// password, and a restore that gives back the same rows under a new name.
TEST_F(BackupTest, BackupAndRestoreRoundTrip)
{
    BackupDatabase(Path, Archive, Settings.path(), Key, Password);
    {
        const ZipArchive archive(Archive, ZipArchive::Mode::Read);
        ASSERT_EQ(archive.EntryCount(), 1);
        EXPECT_EQ(archive.EntryName(0), "sample.mdb");
        EXPECT_EQ(archive.EncryptionMethod(0), ZIP_EM_AES_256);
        // A wrong password must fail the extraction and leave no partly written file behind.
        EXPECT_THROW(archive.ExtractEntry(0, QStringLiteral("guess"), Dir.filePath("guess.mdb")), Exception);
        EXPECT_FALSE(QFile::exists(Dir.filePath("guess.mdb")));
    }
    // No temporary file of the backup remains beside the database or the archive.
    EXPECT_EQ(FilesIn(Dir.path()), (QStringList{"backup.zip", "sample.mdb"}));

    const QString restored = RestoreBackup(Archive, Settings.path(), Key, Password);
    // The restored name comes from the archive's name backup.zip, not from the entry's name
    // sample.mdb.
    EXPECT_EQ(restored, Settings.filePath("backup.mdb"));
    EXPECT_EQ(Titles(restored), Titles(Path));
    // 0x0077 masks Qt's group and other permission bits, so the restored file is readable and
    // writable by its owner only.
    EXPECT_EQ(QFileInfo(restored).permissions() & 0x0077, 0);
    // A second restore never overwrites the first.
    EXPECT_EQ(RestoreBackup(Archive, Settings.path(), Key, Password), Settings.filePath("backup[2].mdb"));
    EXPECT_EQ(FilesIn(Settings.path()), (QStringList{"backup.mdb", "backup[2].mdb"}));
}

TEST_F(BackupTest, BackupReplacesAnOldArchiveAndNeverTheDatabase)
{
    // An archive with two unrelated entries already stands where the backup goes.
    WriteArchive(Archive, {{"old1.mdb", "one"}, {"old2.txt", "two"}});
    BackupDatabase(Path, Archive, Settings.path(), Key, Password);
    // A single entry named after the database shows that the old entries are gone, not kept
    // alongside.
    EXPECT_EQ(BackupEntryName(Archive), "sample.mdb");

    const QByteArray database = FileBytes(Path);
    EXPECT_THROW(BackupDatabase(Path, Path, Settings.path(), Key, Password), Exception);
    // The same file spelled with "/./" must be recognised too, so the comparison cannot rest on
    // the path text alone.
    EXPECT_THROW(BackupDatabase(Path, Dir.path() + "/./sample.mdb", Settings.path(), Key, Password), Exception);
    EXPECT_EQ(FileBytes(Path), database);

    // A failed backup leaves the old archive and no temporary file.
    const QByteArray archive = FileBytes(Archive);
    // A wrong database key fails before the old archive is touched; its bytes and the folder's
    // listing must stay the same.
    EXPECT_THROW(BackupDatabase(Path, Archive, Settings.path(), QStringLiteral("wrong key"), Password), Exception);
    EXPECT_EQ(FileBytes(Archive), archive);
    EXPECT_EQ(FilesIn(Dir.path()), (QStringList{"backup.zip", "sample.mdb"}));
    EXPECT_THROW(BackupDatabase(Path, Dir.filePath("missing/backup.zip"), Settings.path(), Key, Password), Exception);
}

// Anything but one database entry of this program is refused, and nothing is
// added to the settings folder.
TEST_F(BackupTest, RestoreRefusesWhatIsNoBackup)
{
    // Two database entries are as wrong as none: a backup holds exactly one.
    WriteArchive(Archive, {{"a.mdb", "one"}, {"b.mdb", "two"}});
    EXPECT_THROW(RestoreBackup(Archive, Settings.path(), Key, Password), WrongBackupArchive);
    try {
        BackupEntryName(Archive);
    } catch (const WrongBackupArchive &wrong) {
        // The message starts with a "ZIP-ERR" line, and a size over 9 for that 8-character prefix
        // means at least two characters of text follow it.
        EXPECT_TRUE(wrong.message().startsWith("ZIP-ERR\n")) << wrong.message().toStdString();
        EXPECT_GT(wrong.message().size(), 9);
    }
    WriteArchive(Archive, {{"data.txt", "text"}});
    EXPECT_THROW(BackupEntryName(Archive), WrongBackupArchive);
    WriteArchive(Archive, {{"folder/mdb", "short"}});
    // "folder/mdb" has no ".mdb" ending, so it counts as no database entry.
    EXPECT_THROW(BackupEntryName(Archive), WrongBackupArchive);

    WriteArchive(Archive, {{"../../evil.mdb", "not a database"}});
    // The folder parts of the entry name are dropped, leaving only "evil.mdb".
    EXPECT_EQ(BackupEntryName(Archive), "evil.mdb");
    try {
        RestoreBackup(Archive, Settings.path(), Key, Password);
        ADD_FAILURE() << "restored what is no database";
    } catch (const Exception &error) {
        // The user's archive, never a file of the restore's own.
        EXPECT_TRUE(error.message().contains(Archive)) << error.message().toStdString();
        // ".restore" would belong to the restore's own working file, which the user never sees.
        EXPECT_FALSE(error.message().contains(QLatin1StringView(".restore")));
    }
    EXPECT_THROW(RestoreBackup(Dir.filePath("missing.zip"), Settings.path(), Key, Password), Exception);

    BackupDatabase(Path, Archive, Settings.path(), Key, Password);
    EXPECT_THROW(RestoreBackup(Archive, Settings.path(), Key, QStringLiteral("wrong")), Exception);
    EXPECT_THROW(RestoreBackup(Archive, Settings.path(), QStringLiteral("other key"), Password), Exception);
    // Not one of the refused restores above left a file in the settings folder.
    EXPECT_TRUE(FilesIn(Settings.path()).isEmpty());
}

// Whatever the database file is called, its backup restores.
TEST_F(BackupTest, BackupOfAFileNamedWithoutMdbRestores)
{
    // Each pair is a database file name and the entry name its backup must get: ".mdb" is appended
    // whenever the name lacks it.
    const std::pair<const char *, const char *> names[] = {{"abc", "abc.mdb"}, {"contacts.db", "contacts.db.mdb"}};
    for (const auto &[name, entry] : names) {
        const QString database = Dir.filePath(name);
        QFile::copy(Path, database);
        BackupDatabase(database, Archive, Settings.path(), Key, Password);
        EXPECT_EQ(BackupEntryName(Archive), entry) << name;
        const QString restored = RestoreBackup(Archive, Settings.path(), Key, Password);
        EXPECT_EQ(Titles(restored), Titles(Path)) << name;
        // Removing the restored file lets the next restore land on backup.mdb again instead of
        // backup[2].mdb.
        QFile::remove(restored);
    }
}

// A full disk (here: a file-size limit) fails the backup with a message that
// names the user's archive, and leaves no copy of the data behind.
TEST_F(BackupTest, FailedBackupNamesTheArchiveAndLeavesNoCopy)
{
    try {
        // The limit lives in the try block, so unwinding lifts it before the catch and before the
        // checks below run.
        const FileSizeLimit full(64 * 1024);
        BackupDatabase(Path, Archive, Settings.path(), Key, Password);
        ADD_FAILURE() << "the backup did not fail";
    } catch (const Exception &error) {
        // ".backup" would name the backup's temporary file, not the archive the user chose.
        EXPECT_FALSE(error.message().contains(QLatin1StringView(".backup"))) << error.message().toStdString();
    }
    // Neither the archive nor a temporary copy is left; only the database remains.
    EXPECT_EQ(FilesIn(Dir.path()), QStringList{"sample.mdb"});
    // The database still has all ten of its titles.
    EXPECT_EQ(Titles(Path).size(), 10);
}

// The entry is extracted no further than its declared size, and what a
// refused restore extracted is gone.
TEST_F(BackupTest, RestoreStopsPastTheDeclaredSize)
{
    BackupDatabase(Path, Archive, Settings.path(), Key, Password);
    ZipPatching patch(Archive);
    // The header now claims 4096 bytes fewer than the entry really holds.
    patch.SetDeclaredSize(patch.DeclaredSize() - 4096);
    patch.Save();
    EXPECT_THROW(RestoreBackup(Archive, Settings.path(), Key, Password), Exception);
    // What the refused restore had already extracted has been removed.
    EXPECT_TRUE(FilesIn(Settings.path()).isEmpty());
}

// Other tools write AES entries of the second kind with a CRC of 0: the
// authentication code alone vouches for them, and it is still checked.
TEST_F(BackupTest, RestoreReadsAesEntriesWithoutCrc)
{
    BackupDatabase(Path, Archive, Settings.path(), Key, Password);
    {
        ZipPatching patch(Archive);
        patch.SetCrc(0);
        patch.Save();
    }
    const QString restored = RestoreBackup(Archive, Settings.path(), Key, Password);
    EXPECT_EQ(Titles(restored), Titles(Path));
    EXPECT_THROW(RestoreBackup(Archive, Settings.path(), Key, QStringLiteral("wrong")), Exception);

    ZipPatching patch(Archive);
    // AES-256 entry data begins with a 16-byte salt and a 2-byte password check, so this flips
    // byte 5000 of the encrypted data.
    patch.FlipByte(patch.DataOffset() + 16 + 2 + 5000);
    patch.Save();
    EXPECT_THROW(RestoreBackup(Archive, Settings.path(), Key, Password), Exception);
    // Only the first restore's file is there: neither the wrong password nor the damaged byte
    // added backup[2].mdb.
    EXPECT_EQ(FilesIn(Settings.path()), QStringList{"backup.mdb"});
}

// The same for a compressed entry, as other tools write them.
TEST_F(BackupTest, CompressedAesEntryWithoutCrcReadsBack)
{
    // Five thousand short, similar lines, so deflate really compresses the entry.
    QByteArray text;
    for (int i = 0; i < 5000; ++i)
        text += "line " + QByteArray::number(i) + '\n';
    {
        int error = 0;
        zip_t *archive = zip_open(QFile::encodeName(Archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        ASSERT_NE(archive, nullptr);
        // With freep 0 libzip does not take the buffer, and text outlives zip_close, which reads
        // it.
        zip_source_t *source = zip_source_buffer(archive, text.constData(), zip_uint64_t(text.size()), 0);
        const zip_int64_t index = zip_file_add(archive, "data.mdb", source, 0);
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
        // AES-128 uses an 8-byte salt, which is why the offset of the flipped byte below starts at
        // 8 rather than 16.
        zip_file_set_encryption(archive, zip_uint64_t(index), ZIP_EM_AES_128, "KOPRELTUX");
        ASSERT_EQ(zip_close(archive), 0);
    }
    ZipPatching patch(Archive);
    patch.SetCrc(0);
    patch.Save();

    const QString extracted = Dir.filePath(QStringLiteral("extracted"));
    // The entry is extracted directly, with no restore around it, so only the ZIP reading is
    // checked.
    ZipArchive(Archive, ZipArchive::Mode::Read).ExtractEntry(0, Password, extracted);
    EXPECT_EQ(FileBytes(extracted), text);

    // Past the 8-byte salt and the 2-byte check, this flips byte 100 of the compressed, encrypted
    // data.
    patch.FlipByte(patch.DataOffset() + 8 + 2 + 100);
    patch.Save();
    // Removed first, so the existence check below can only see what the failed extraction left.
    QFile::remove(extracted);
    EXPECT_THROW(ZipArchive(Archive, ZipArchive::Mode::Read).ExtractEntry(0, Password, extracted), Exception);
    EXPECT_FALSE(QFile::exists(extracted));
}

// The check that reads a written backup back: an entry that reads back
// whole passes, and every kind of damage fails it, wherever it sits in an
// entry of several megabytes and an odd length.
TEST_F(BackupTest, TheReadBackCheckPassesOnlyAWholeEntry)
{
    // 3 MiB plus 37 bytes: several megabytes, and a length that is no multiple of any block size.
    QByteArray bytes(3 * 1024 * 1024 + 37, Qt::Uninitialized);
    // A fixed seed makes every run write the same bytes.
    QRandomGenerator random(7);
    for (char &byte : bytes)
        byte = char(random.bounded(256));
    // The offsets assume encrypted data as long as the plain bytes: 16 + 2 + 3 MiB + 37 is the
    // first byte after the data, so adding 4 lands inside the authentication code. Flipping the
    // CRC's bit 0x100 or claiming 16 bytes less must each fail on their own.
    const struct {
        const char *damage;
        std::function<void(ZipPatching &)> patch;
        QString password;
        bool passes;
    } cases[] = {
        {"none", [](ZipPatching &) {}, Password, true},
        {"another password", [](ZipPatching &) {}, QStringLiteral("KOPRELTUY"), false},
        {"a byte near the start", [](ZipPatching &p) { p.FlipByte(p.DataOffset() + 16 + 2 + 3); }, Password, false},
        {"a byte in the last megabyte",
         [](ZipPatching &p) { p.FlipByte(p.DataOffset() + 16 + 2 + 3 * 1024 * 1024 + 20); }, Password, false},
        {"a byte of the authentication code",
         [](ZipPatching &p) { p.FlipByte(p.DataOffset() + 16 + 2 + 3 * 1024 * 1024 + 37 + 4); }, Password, false},
        {"the CRC", [](ZipPatching &p) { p.SetCrc(p.Crc() ^ 0x100); }, Password, false},
        {"the declared size", [](ZipPatching &p) { p.SetDeclaredSize(p.DeclaredSize() - 16); }, Password, false},
        {"none, with no CRC", [](ZipPatching &p) { p.SetCrc(0); }, Password, true},
        {"a byte, with no CRC",
         [](ZipPatching &p) {
             p.SetCrc(0);
             // With the CRC zeroed, only the authentication code can catch this flipped byte two
             // megabytes into the data.
             p.FlipByte(p.DataOffset() + 16 + 2 + 2 * 1024 * 1024);
         },
         Password, false},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.damage);
        // Each case rewrites the archive from the same bytes, so damage from one case never
        // carries into the next.
        WriteArchive(Archive, {{QStringLiteral("data.mdb"), bytes}});
        ZipPatching patch(Archive);
        each.patch(patch);
        patch.Save();
        const ZipArchive archive(Archive, ZipArchive::Mode::Read);
        if (each.passes)
            EXPECT_NO_THROW(archive.CheckEntry(0, each.password));
        else
            EXPECT_THROW(archive.CheckEntry(0, each.password), Exception);
    }
}
