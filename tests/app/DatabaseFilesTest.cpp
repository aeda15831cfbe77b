#include "app/MainFormFixture.h"
#include "platform/zip/ZipArchive.h"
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
    ASSERT_TRUE(form.DatabaseOpen);
    EXPECT_TRUE(form.CompressAction->isEnabled());
    form.CompressAction->trigger();
    EXPECT_EQ(MessageTexts(), QStringList{"Information:Database was compressed."});
    EXPECT_TRUE(form.DatabaseOpen);
    EXPECT_TRUE(form.RootInfo.Node);

    form.CloseDatabase();
    EXPECT_FALSE(form.CompressAction->isEnabled());
    EXPECT_FALSE(form.BackupAction->isEnabled());
}

// A backup, then its restore: the restored file joins the list as the active
// database, named by its full path, and is open.
TEST_F(DatabaseFilesTest, BackupThenRestoreAddsTheActiveDatabase)
{
    TMainForm &form = Start();
    const QString archive = Home.filePath("saved.zip");
    Choose(archive);
    form.BackupAction->trigger();
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(static_cast<QFileDialog *>(Shown[0])->selectedFiles().value(0), archive);
    EXPECT_EQ(MessageTexts(), QStringList{"Information:The backup is complete."});
    EXPECT_EQ(ZipArchive(archive, ZipArchive::Mode::Read).EntryName(0), "sample.mdb");
    EXPECT_TRUE(form.DatabaseOpen);

    Messages.clear();
    form.RestoreAction->trigger();
    EXPECT_EQ(MessageTexts(), QStringList{"Information:The restore is complete."});
    const QString restored = SettingsDir + "saved.mdb";
    EXPECT_EQ(form.ActiveDatabasePath, restored);
    EXPECT_EQ(form.ActiveDatabaseIndex, 1);
    EXPECT_EQ(Setting("Databases", "DatabaseCount"), "2");
    EXPECT_EQ(Setting("Databases", "ActiveDatabase"), "1");
    EXPECT_EQ(Setting("Databases", "Database1"), restored);
    EXPECT_TRUE(form.DatabaseOpen);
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
    form.RestoreAction->trigger();
    EXPECT_EQ(MessageTexts(), QStringList{":ZIP-ERR"});

    Messages.clear();
    {
        ZipArchive zip(archive, ZipArchive::Mode::Create);
        zip.AddEncryptedFile(entry, "x.mdb", form.BackupPassword());
        zip.Save();
    }
    form.RestoreAction->trigger();
    EXPECT_EQ(MessageTexts(), QStringList{"Error:Cannot restore database!"});
    EXPECT_EQ(form.ActiveDatabasePath, "sample.mdb");
    EXPECT_EQ(form.DatabaseList.Count(), 1u);
    EXPECT_TRUE(form.DatabaseOpen);
    EXPECT_FALSE(QFile::exists(SettingsDir + "other.mdb"));
}

TEST_F(DatabaseFilesTest, AboutShowsTheAboutBox)
{
    TMainForm &form = Start();
    YetAnotherAboutForm = new TYetAnotherAboutForm;
    SetModalScript([this](QDialog *dialog) {
        Shown.push_back(dialog);
        return int(QDialog::Accepted);
    });
    form.AboutAction->trigger();
    EXPECT_EQ(Shown, std::vector<QDialog *>{YetAnotherAboutForm});
    delete YetAnotherAboutForm;
    YetAnotherAboutForm = nullptr;
}
