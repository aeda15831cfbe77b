// The end of the desktop session (SIGTERM) while the user is typing into a
// window: the real program, with a scripted user, on a private home folder.
// It must end as Exit does, within two seconds, keep what was typed and show
// no message.
#include "desktop/ProgramProcessFixture.h"
#include "platform/core/DateTime.h"
#include "platform/core/PasswordHash.h"
#include "platform/db/Connection.h"
#include "platform/db/Statement.h"
#include "platform/ini/IniFile.h"
#include "store/Datamodule.h"
#include "store/ItemKinds.h"
#include "store/Items.h"
#include "store/Schema.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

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
    MakeDatabase({
        {QStringLiteral(
             "INSERT INTO Items (ID, OwnerID, Mode, Title, LinkID, State) VALUES (1001, 0, ?, 'Ada', 1001, ?)"),
         {int(ikContact), ItemStateSelected}},
        {QStringLiteral("INSERT INTO Contacts (ID, OwnerID, FirstName) VALUES (1001, 1001, 'Ada')"), {}},
    });
    ASSERT_TRUE(StartAndType("properties")) << Output.toStdString();
    EndSession();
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

}  // namespace

// Typed into the card's note with the window open over it, or with the caret
// still in the note: the note is written only when it is left, and the end
// of the session leaves it.
TEST_F(SessionEndDesktopTest, WhileTypingInTheCardsNoteTheNoteTypedIsStored)
{
    for (const char *steps : {"paraborder", "cardnote"}) {
        SCOPED_TRACE(steps);
        MakeDatabase({
            {QStringLiteral("INSERT INTO Items (ID, OwnerID, Mode, Title, LinkID, State) "
                            "VALUES (1001, 0, ?, 'Ada', 1001, ?)"),
             {int(ikContact), ItemStateSelected}},
            {QStringLiteral("INSERT INTO Contacts (ID, OwnerID, FirstName) VALUES (1001, 1001, 'Ada')"), {}},
        });
        Output.clear();
        ASSERT_TRUE(StartAndType(steps)) << Output.toStdString();
        EndSession();
        EXPECT_TRUE(Value(QStringLiteral("SELECT Memo FROM Contacts WHERE ID = 1001")).contains("Typed at logout"));
        ASSERT_TRUE(QFile::remove(DatabasePath()));
    }
}
