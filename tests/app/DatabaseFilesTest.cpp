#include "app/MainFormFixture.h"
#include "platform/zip/ZipArchive.h"
#include "store/Leftovers.h"
#include "support/Files.h"
#include "tools/About.h"

#include <QFileDialog>

namespace {

class DatabaseFilesTest : public MainFormTest {
protected:
    // Every file dialog answers with path.
    void Choose(const QString &path)
    {
        SetModalScript([this, path](QDialog *dialog) {
            Shown.push_back(dialog);
            static_cast<QFileDialog *>(dialog)->selectFile(path);
            return int(QDialog::Accepted);
        });
    }
    QStringList MessageTexts() const
    {
        QStringList texts;
        for (const TMessageRecord &record : Messages)
            texts.append(record.Caption + u':' + record.Text.section(u'\n', 0, 0));
        return texts;
    }

    std::vector<QDialog *> Shown;
};

}  // namespace

TEST_F(DatabaseFilesTest, CompressReopensTheDatabaseAndNeedsOne)
{
    TMainForm &form = Start();
    ASSERT_TRUE(form.Session.DatabaseOpen);
    EXPECT_TRUE(form.Commands.CompressAction->isEnabled());
    form.Commands.CompressAction->trigger();
    EXPECT_EQ(MessageTexts(), QStringList{"Information:Database was compressed."});
    EXPECT_TRUE(form.Session.DatabaseOpen);
    EXPECT_TRUE(form.Session.RootInfo.Node);

    // A file that cannot be compacted (here: one under another key) is
    // reported, never followed by the success message, and left as it was.
    Messages.clear();
    const QByteArray before = FileBytes(SettingsDir + "sample.mdb");
    form.Session.Settings.DatabaseKey = QStringLiteral("another key");
    form.Commands.CompressAction->trigger();
    ASSERT_FALSE(Messages.empty());
    EXPECT_EQ(MessageTexts()[0], "Error:Cannot compress database!");
    EXPECT_EQ(FileBytes(SettingsDir + "sample.mdb"), before);

    form.CloseDatabase();
    EXPECT_FALSE(form.Commands.CompressAction->isEnabled());
    EXPECT_FALSE(form.Commands.BackupAction->isEnabled());
}

// A backup, then its restore: the restored file joins the list as the active
// database, named by its full path, and is open.
TEST_F(DatabaseFilesTest, BackupThenRestoreAddsTheActiveDatabase)
{
    TMainForm &form = Start();
    const QString archive = Home.filePath("saved.zip");
    Choose(archive);
    form.Commands.BackupAction->trigger();
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(static_cast<QFileDialog *>(Shown[0])->selectedFiles().value(0), archive);
    EXPECT_EQ(MessageTexts(), QStringList{"Information:The backup is complete."});
    EXPECT_EQ(ZipArchive(archive, ZipArchive::Mode::Read).EntryName(0), "sample.mdb");
    EXPECT_TRUE(form.Session.DatabaseOpen);

    Messages.clear();
    form.Commands.RestoreAction->trigger();
    EXPECT_EQ(MessageTexts(), QStringList{"Information:The restore is complete."});
    const QString restored = SettingsDir + "saved.mdb";
    EXPECT_EQ(form.Session.ActiveDatabasePath, restored);
    EXPECT_EQ(form.Session.ActiveDatabaseIndex, 1);
    EXPECT_EQ(Setting("Databases", "DatabaseCount"), "2");
    EXPECT_EQ(Setting("Databases", "ActiveDatabase"), "1");
    EXPECT_EQ(Setting("Databases", "Database1"), restored);
    EXPECT_TRUE(form.Session.DatabaseOpen);
}

// A wrong archive is refused before anything closes; a broken one is
// reported and the database open before is open again.
TEST_F(DatabaseFilesTest, RestoreOfWhatIsNoBackup)
{
    TMainForm &form = Start();
    const QString archive = Home.filePath("other.zip");
    const QString entry = Home.filePath("x.mdb");
    QFile file(entry);
    file.open(QIODevice::WriteOnly);
    file.write("not a database");
    file.close();
    {
        ZipArchive zip(archive, ZipArchive::Mode::Create);
        zip.AddEncryptedFile(entry, "x.mdb", form.BackupPassword());
        zip.AddEncryptedFile(entry, "y.mdb", form.BackupPassword());
        zip.Save();
    }
    Choose(archive);
    form.Commands.RestoreAction->trigger();
    EXPECT_EQ(MessageTexts(), QStringList{":ZIP-ERR"});

    Messages.clear();
    {
        ZipArchive zip(archive, ZipArchive::Mode::Create);
        zip.AddEncryptedFile(entry, "x.mdb", form.BackupPassword());
        zip.Save();
    }
    form.Commands.RestoreAction->trigger();
    EXPECT_EQ(MessageTexts(), QStringList{"Error:Cannot restore database!"});
    EXPECT_EQ(form.Session.ActiveDatabasePath, "sample.mdb");
    EXPECT_EQ(form.Session.DatabaseList.Count(), 1u);
    EXPECT_TRUE(form.Session.DatabaseOpen);
    EXPECT_FALSE(QFile::exists(SettingsDir + "other.mdb"));
}

// What a killed compaction, backup or restore recorded and left is gone after
// the next start; the user's own files that look like work files stay,
// beside the database (here in the settings folder) and in a folder archives
// were written to, even one an earlier version's record names.
TEST_F(DatabaseFilesTest, StartRemovesWhatKilledRunsLeftAndNoFileOfTheUsers)
{
    Start();
    ExitAndDestroy();
    const QString archives = Home.filePath("archives/");
    ASSERT_TRUE(QDir().mkpath(archives));
    const QStringList left{SettingsDir + "sample.mdb.Ab12Cd.compact", SettingsDir + "saved.mdb.Xy34Zw.restore",
                           archives + "saved.zip.Qw12Er.backup"};
    for (const QString &path : left) {
        RecordWorkFile(SettingsDir, path);
        WriteFileBytes(path, "copy");
    }
    WriteFileBytes(SettingsDir + "sample.mdb.Ab12Cd.compact-journal", "journal");
    const QStringList users{"taxes.2023Q4.backup", "thesis.draft1.compact", "budget.v2024a.restore",
                            "Q3 notes.abcdef.backup", "notes.compact"};
    for (const QString &folder : {SettingsDir, archives}) {
        for (const QString &name : users)
            WriteFileBytes(folder + name, "mine");
    }
    WriteFileBytes(SettingsDir + "WorkFolders.lst", QFile::encodeName(archives) + '\n');

    TMainForm &form = Start();
    for (const QString &path : left + QStringList{SettingsDir + "sample.mdb.Ab12Cd.compact-journal"})
        EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
    for (const QString &folder : {SettingsDir, archives}) {
        for (const QString &name : users)
            EXPECT_TRUE(QFile::exists(folder + name)) << (folder + name).toStdString();
    }
    EXPECT_TRUE(form.Session.DatabaseOpen);
}

TEST_F(DatabaseFilesTest, AboutShowsTheAboutBox)
{
    TMainForm &form = Start();
    YetAnotherAboutForm = new TYetAnotherAboutForm;
    SetModalScript([this](QDialog *dialog) {
        Shown.push_back(dialog);
        return int(QDialog::Accepted);
    });
    form.Commands.AboutAction->trigger();
    EXPECT_EQ(Shown, std::vector<QDialog *>{YetAnotherAboutForm});
    delete YetAnotherAboutForm;
    YetAnotherAboutForm = nullptr;
}
