// The end of the desktop session (SIGTERM) while the user is typing into a
// window: the real program, with a scripted user, on a private home folder.
// It must end as Exit does, within two seconds, keep what was typed and show
// no message.
#include "desktop/LongNotes.h"
#include "desktop/ProgramProcessFixture.h"
#include "platform/core/DateTime.h"
#include "platform/core/PasswordHash.h"
#include "platform/db/Connection.h"
#include "platform/db/Statement.h"
#include "platform/db/Table.h"
#include "platform/ini/IniFile.h"
#include "store/Backup.h"
#include "store/Datamodule.h"
#include "store/ItemKinds.h"
#include "store/ItemProperties.h"
#include "store/Items.h"
#include "store/Schema.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

ino_t Inode(const QString &path)
{
    struct stat status {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return status.st_ino;
}

class SessionEndDesktopTest : public ProgramProcessDesktopTest {
protected:
    void SetUp() override
    {
        ProgramProcessDesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QFile ini(SettingsDir + QStringLiteral("Tandrel.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[General]\nLanguage=English\n[Options]\nShowTipsOnStartup=0\nRemindBirthday=2\n");
    }

    // The default database, with these statements run on it.
    void MakeDatabase(const std::vector<std::pair<QString, QVariantList>> &statements)
    {
        {
            TDM maker;
            CreateDatabaseFile(maker.TempConnection, maker.TempCommand, DatabasePath(), QStringLiteral("Tandrel"));
        }
        db::Connection writer;
        Open(writer);
        for (const auto &[statement, values] : statements)
            writer.Execute(statement, values);
        writer.Close();
    }

    QString DatabasePath() const { return SettingsDir + QStringLiteral("sample.mdb"); }
    void Open(db::Connection &connection) const
    {
        connection.SetConnectionString(DatabaseConnectionString(DatabasePath()));
        connection.SetKey(QStringLiteral("Tandrel"));
        connection.Open();
    }

    QString Value(const QString &query) const
    {
        db::Connection reader;
        Open(reader);
        QString value;
        {
            db::Statement statement(reader.Handle(), query);
            if (statement.Step())
                value = statement.ColumnText(0);
        }
        reader.Close();
        return value;
    }

    // Starts the program with the user's steps; true once the user is in
    // the middle of typing.
    bool StartAndType(const char *steps)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), Home.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), Home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), Home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), Home.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        Program.setProcessEnvironment(environment);
        Program.setProcessChannelMode(QProcess::SeparateChannels);
        Program.setReadChannel(QProcess::StandardOutput);
        Program.start(QStringLiteral(TANDREL_SESSION_USER), {QString::fromLatin1(steps)});
        if (!Program.waitForStarted(30000))
            return false;
        QElapsedTimer clock;
        clock.start();
        while (!Output.contains("ready\n") && clock.elapsed() < 60000 && Program.state() == QProcess::Running) {
            Program.waitForReadyRead(100);
            Output += Program.readAllStandardOutput();
        }
        return Output.contains("ready\n");
    }

    // One selected contact, the window the steps open on it, then SIGTERM.
    void EndWithAContactsWindowOpen(const char *steps)
    {
        MakeDatabase({
            {QStringLiteral(
                 "INSERT INTO Items (ID, OwnerID, Mode, Title, LinkID, State) VALUES (1001, 0, ?, 'Ada', 1001, ?)"),
             {int(ikContact), ItemStateSelected}},
            {QStringLiteral("INSERT INTO Contacts (ID, OwnerID, FirstName) VALUES (1001, 1001, 'Ada')"), {}},
        });
        ASSERT_TRUE(StartAndType(steps)) << Output.toStdString();
        EndSession();
    }

    // SIGTERM, as the session manager sends it; the program must be through
    // with its windows and files within two seconds. The process itself may
    // take longer to go under the sanitizers, which check the heap at exit.
    void EndSession()
    {
        Program.terminate();
        QElapsedTimer clock;
        clock.start();
        while (!Output.contains("ended\n") && clock.elapsed() < 2000 && Program.state() == QProcess::Running) {
            Program.waitForReadyRead(50);
            Output += Program.readAllStandardOutput();
        }
        const bool through = Output.contains("ended\n") || Program.state() != QProcess::Running;
        const bool ended = Program.state() == QProcess::NotRunning || Program.waitForFinished(60000);
        Output += Program.readAllStandardOutput();
        ASSERT_TRUE(through) << "still running two seconds after SIGTERM; it said:\n" << Output.toStdString();
        ASSERT_TRUE(ended) << "the process did not go after it ended; it said:\n" << Output.toStdString();
        EXPECT_EQ(Program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(Program.exitCode(), 0);
        EXPECT_FALSE(Output.contains("message:")) << Output.toStdString();
        EXPECT_NE(TIniFile(SettingsDir + QStringLiteral("Tandrel.ini"))
                      .ReadString(QStringLiteral("MainForm"), QStringLiteral("Width"), QStringLiteral("<missing>")),
                  QStringLiteral("<missing>"));
    }

    QByteArray Output;
};

TEST_F(SessionEndDesktopTest, WhileAnAppointmentsTextIsTypedItIsStored)
{
    MakeDatabase({});
    ASSERT_TRUE(StartAndType("calendar")) << Output.toStdString();
    EndSession();
    EXPECT_EQ(Value(QStringLiteral("SELECT group_concat(Notes, '/') FROM Plans")).toStdString(), "Typed at logout");
}

TEST_F(SessionEndDesktopTest, DuringALongSearchTheProgramEnds)
{
    MakeDatabase({});
    {
        db::Connection writer;
        Open(writer);
        AddSkippers(writer, 300, LongNoteEndingWith(QStringLiteral("harbour")));
        writer.Close();
    }
    ASSERT_TRUE(StartAndType("search")) << Output.toStdString();
    EndSession();
}

TEST_F(SessionEndDesktopTest, WhileTheStartUpBirthdayWindowIsOpenWhatWasTypedAndTheStampsAreStored)
{
    const QDate birthday(1990, QDate::currentDate().month(), QDate::currentDate().day());
    const TDateTime later = DateTime::FromDateTime(QDateTime(QDate::currentDate().addYears(3), QTime(10, 0)));
    MakeDatabase({
        {QStringLiteral("INSERT INTO Items (ID, OwnerID, Mode, Title, LinkID) VALUES (1001, 0, ?, 'Ada', 1001)"),
         {int(ikContact)}},
        {QStringLiteral("INSERT INTO Contacts (ID, OwnerID, FirstName, Birthday, BirthdayFlag, Memo) "
                        "VALUES (1001, 1001, 'Ada', ?, 1, 'Likes tea.')"),
         {DateTime::FromDate(birthday)}},
        // An appointment with a reminder: its check stamp is written as the file closes.
        {QStringLiteral("INSERT INTO Plans (Key, StartTime, EndTime, MinTime, MaxTime, Notes, Subject, Color) "
                        "VALUES ('{0C0A0B0D-0000-4000-8000-000000000001}', ?, ?, ?, ?, 'Later', "
                        "'2001-01-01-08-00-00', 3)"),
         {later, later + 1.0 / 24, later, later + 1.0 / 24}},
    });
    ASSERT_TRUE(StartAndType("birthday")) << Output.toStdString();
    EndSession();
    EXPECT_TRUE(Value(QStringLiteral("SELECT Memo FROM Contacts WHERE ID = 1001")).contains("Typed at logout"));
    EXPECT_NE(Value(QStringLiteral("SELECT Subject FROM Plans")).toStdString(), "2001-01-01-08-00-00");
}

// A contact below a folder with a password comes up by its title alone.
TEST_F(SessionEndDesktopTest, WhileTheBirthdayWindowShowsALockedContactTheProgramEnds)
{
    const QDate birthday(1990, QDate::currentDate().month(), QDate::currentDate().day());
    MakeDatabase({
        {QStringLiteral("INSERT INTO Items (ID, OwnerID, Mode, Title, Password) VALUES (1000, 0, ?, 'Vault', ?)"),
         {int(ItemFolderFlag), HashPassword(QStringLiteral("secret"))}},
        {QStringLiteral("INSERT INTO Items (ID, OwnerID, Mode, Title, LinkID) VALUES (1001, 1000, ?, 'Card 7', 1001)"),
         {int(ikContact)}},
        {QStringLiteral("INSERT INTO Contacts (ID, OwnerID, FirstName, LastName, Birthday, BirthdayFlag) "
                        "VALUES (1001, 1001, 'Ada', 'Byron', ?, 1)"),
         {DateTime::FromDate(birthday)}},
    });
    ASSERT_TRUE(StartAndType("lockedbirthday")) << Output.toStdString();
    EXPECT_TRUE(Output.contains("shows: Card 7|\n")) << Output.toStdString();
    EndSession();
    EXPECT_EQ(Value(QStringLiteral("SELECT FirstName || ' ' || LastName FROM Contacts")).toStdString(), "Ada Byron");
}

TEST_F(SessionEndDesktopTest, WhileTheOptionsWindowIsOpenTheProgramEnds)
{
    MakeDatabase({});
    ASSERT_TRUE(StartAndType("options")) << Output.toStdString();
    EndSession();
}

TEST_F(SessionEndDesktopTest, WhileTheStartUpPasswordPromptIsOpenTheProgramEnds)
{
    // The contact selected when the program last ended has a password.
    MakeDatabase({
        {QStringLiteral("INSERT INTO Items (ID, OwnerID, Mode, Title, LinkID, Password, State) "
                        "VALUES (1001, 0, ?, 'Ada', 1001, ?, ?)"),
         {int(ikContact), HashPassword(QStringLiteral("secret")), ItemStateSelected}},
        {QStringLiteral("INSERT INTO Contacts (ID, OwnerID, FirstName) VALUES (1001, 1001, 'Ada')"), {}},
    });
    ASSERT_TRUE(StartAndType("password")) << Output.toStdString();
    EndSession();
}

// The modal windows are closed as cancelled: the program still ends as Exit
// does, with no box.
TEST_F(SessionEndDesktopTest, WhileThePropertiesWindowIsOpenTheProgramEnds)
{
    EndWithAContactsWindowOpen("properties");
}

TEST_F(SessionEndDesktopTest, WhileThePhotoViewerIsOpenTheProgramEnds)
{
    EndWithAContactsWindowOpen("photo");
}
// The tip of the day the start shows: the counter stays where its showing
// put it.
TEST_F(SessionEndDesktopTest, WhileTheStartUpTipIsOpenTheProgramEnds)
{
    MakeDatabase({});
    TIniFile(SettingsDir + QStringLiteral("Tandrel.ini"))
        .WriteString(QStringLiteral("Options"), QStringLiteral("ShowTipsOnStartup"), QStringLiteral("1"));
    ASSERT_TRUE(StartAndType("tip")) << Output.toStdString();
    EndSession();
    EXPECT_EQ(TIniFile(SettingsDir + QStringLiteral("Tandrel.ini"))
                  .ReadString(QStringLiteral("Options"), QStringLiteral("TipNumber"), QStringLiteral("<missing>")),
              QStringLiteral("1"));
}

// The end of the session writes the item's tree state; its attachment, read
// or written again with it, would take the program far past its time.
TEST_F(SessionEndDesktopTest, WithPropertiesOpenOrConfirmedOnALargeAttachmentTheProgramEndsAndKeepsIt)
{
    const qint64 size = qint64(48) << 20;
    const QString source = Home.filePath(QStringLiteral("large.bin"));
    {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(size));
    }
    {
        // Without Autosort the place among siblings is written too.
        QFile ini(SettingsDir + QStringLiteral("Tandrel.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[General]\nLanguage=English\nAutosort=0\n[Options]\nShowTipsOnStartup=0\nRemindBirthday=2\n");
    }
    for (const char *steps : {"properties", "propertiesok"}) {
        SCOPED_TRACE(steps);
        QFile::remove(DatabasePath());
        // Selected, and out of its place among its siblings: the end of the
        // session writes its row.
        MakeDatabase({
            {QStringLiteral("INSERT INTO Items (ID, OwnerID, Mode, Title, LinkID, State, Flags) "
                            "VALUES (1001, 0, ?, 'Ada', 1001, ?, 7)"),
             {int(ikContact), ItemStateSelected}},
            {QStringLiteral("INSERT INTO Contacts (ID, OwnerID, FirstName) VALUES (1001, 1001, 'Ada')"), {}},
        });
        {
            db::Connection writer;
            Open(writer);
            db::Table items(&writer);
            items.SetTableName(QStringLiteral("Items"));
            items.Open();
            AttachFile(items, 1001, source);
            items.Close();
            writer.Close();
        }
        Output.clear();
        ASSERT_TRUE(StartAndType(steps)) << Output.toStdString();
        EndSession();
        EXPECT_EQ(Value(QStringLiteral("SELECT Flags FROM Items WHERE ID = 1001")).toStdString(), "0");
        db::Connection reader;
        Open(reader);
        db::Table items(&reader);
        items.SetTableName(QStringLiteral("Items"));
        items.Open();
        EXPECT_EQ(AttachmentSize(items, 1001), size);
        if (std::string_view(steps) == "propertiesok") {
            EXPECT_EQ(ReadItemProperties(items, 1001).Title, QStringLiteral("Ada confirmed"));
        }
    }
}

TEST_F(SessionEndDesktopTest, WhileTheBackupFileDialogIsOpenTheProgramEnds)
{
    MakeDatabase({});
    ASSERT_TRUE(StartAndType("backup")) << Output.toStdString();
    EndSession();
    EXPECT_TRUE(QDir(SettingsDir).entryList({QStringLiteral("*.zip")}).isEmpty());
}

// The box comes while the database is closed for the backup; the end of the
// session closes the box and the program ends without opening it again.
TEST_F(SessionEndDesktopTest, WhileTheBackupFailedBoxIsOpenTheProgramEnds)
{
    MakeDatabase({});
    ASSERT_TRUE(StartAndType("backupfails")) << Output.toStdString();
    ASSERT_TRUE(Output.contains("box: ") && Output.contains("no such folder")) << Output.toStdString();
    EndSession();
    EXPECT_EQ(Value(QStringLiteral("SELECT count(*) FROM Items")).toStdString(), "0");
}

TEST_F(SessionEndDesktopTest, WhileTheContactImportWindowIsOpenTheProgramEnds)
{
    MakeDatabase({});
    ASSERT_TRUE(StartAndType("import")) << Output.toStdString();
    EndSession();
}

// The card's edit cannot be stored (the disk is full): no box waits for an
// answer, the failure is kept for the next start, and the file is as it was.
TEST_F(SessionEndDesktopTest, WhenTheCardsEditCannotBeStoredTheProgramEndsAndTellsTheNextStart)
{
    MakeDatabase({
        {QStringLiteral(
             "INSERT INTO Items (ID, OwnerID, Mode, Title, LinkID, State) VALUES (1001, 0, ?, 'Ada', 1001, ?)"),
         {int(ikContact), ItemStateSelected}},
        {QStringLiteral("INSERT INTO Contacts (ID, OwnerID, FirstName) VALUES (1001, 1001, 'Ada')"), {}},
    });
    ASSERT_TRUE(StartAndType("cardfails")) << Output.toStdString();
    EndSession();
    EXPECT_EQ(Value(QStringLiteral("SELECT FirstName FROM Contacts WHERE ID = 1001")).toStdString(), "Ada");
    QFile note(SettingsDir + QStringLiteral("Tandrel.ini.unsaved"));
    ASSERT_TRUE(note.open(QIODevice::ReadOnly)) << Output.toStdString();
    EXPECT_TRUE(note.readAll().contains("sample.mdb: ")) << Output.toStdString();
}

// The import is one transaction: stopped, it stores nothing, and the
// program ends without waiting for it.
TEST_F(SessionEndDesktopTest, DuringAContactImportItStopsStoringNothing)
{
    MakeDatabase({});
    ASSERT_TRUE(StartAndType("importhold")) << Output.toStdString();
    EndSession();
    EXPECT_EQ(Value(QStringLiteral("SELECT count(*) FROM Contacts")).toStdString(), "0");
    EXPECT_EQ(Value(QStringLiteral("SELECT count(*) FROM Items")).toStdString(), "0");
}

// Compress, Backup and Restore are stopped in the middle, all or nothing:
// every file stays as it was, nothing is added, and no box tells of it.
TEST_F(SessionEndDesktopTest, DuringLongFileWorkTheWorkStopsAndTheProgramEnds)
{
    const QString archive = Home.filePath(QStringLiteral("backup.zip"));
    for (const char *steps : {"compress", "backuphold", "restore"}) {
        SCOPED_TRACE(steps);
        QFile::remove(DatabasePath());
        // Bookmarks enough that the work takes many steps; the tree never
        // reads them.
        MakeDatabase({{QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < "
                                      "20000) INSERT INTO Links (Link, Memo, OwnerID) SELECT "
                                      "'https://example.org/' || x, randomblob(500), 0 FROM n"),
                       {}}});
        if (QByteArray(steps) == "restore")
            BackupDatabase(DatabasePath(), archive, SettingsDir, QStringLiteral("Tandrel"),
                           QStringLiteral("KOPRELTUX"));
        const QStringList settingsFiles = QDir(SettingsDir).entryList(QDir::Files);
        const QStringList homeFiles = QDir(Home.path()).entryList(QDir::Files);
        const ino_t database = Inode(DatabasePath());
        Output.clear();
        ASSERT_TRUE(StartAndType(steps)) << Output.toStdString();
        EndSession();
        // A compacted copy would have taken the file's place.
        EXPECT_EQ(Inode(DatabasePath()), database);
        EXPECT_EQ(QDir(SettingsDir).entryList(QDir::Files), settingsFiles);
        EXPECT_EQ(QDir(Home.path()).entryList(QDir::Files), homeFiles);
        EXPECT_EQ(Value(QStringLiteral("SELECT count(*) FROM Items")).toStdString(), "0");
        QFile::remove(archive);
    }
}

}  // namespace

// Typed into the card's note, with a window of the note open over it
// (Paragraph Borders, the note's Find opened by Ctrl+F) or with the caret
// still in the note: the note is written only when it is left, and the end
// of the session leaves it.
TEST_F(SessionEndDesktopTest, WhileTypingInTheCardsNoteTheNoteTypedIsStored)
{
    for (const char *steps : {"paraborder", "notefind", "cardnote"}) {
        SCOPED_TRACE(steps);
        QFile::remove(DatabasePath());
        Output.clear();
        MakeDatabase({
            {QStringLiteral("INSERT INTO Items (ID, OwnerID, Mode, Title, LinkID, State) "
                            "VALUES (1001, 0, ?, 'Ada', 1001, ?)"),
             {int(ikContact), ItemStateSelected}},
            {QStringLiteral("INSERT INTO Contacts (ID, OwnerID, FirstName) VALUES (1001, 1001, 'Ada')"), {}},
        });
        ASSERT_TRUE(StartAndType(steps)) << Output.toStdString();
        EndSession();
        EXPECT_TRUE(Value(QStringLiteral("SELECT Memo FROM Contacts WHERE ID = 1001")).contains("Typed at logout"));
    }
}
