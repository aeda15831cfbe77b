// The real program as a process of its own, on a private home folder, ended
// by SIGTERM as the desktop session ends it.
#include "platform/ini/IniFile.h"
#include "support/Files.h"
#include "support/RealProgram.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

namespace {

class ProgramProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Home.isValid());
        ASSERT_TRUE(QDir().mkpath(SettingsDir));
    }

    void Put(const QString &name, const QByteArray &bytes) { ASSERT_TRUE(WriteFileBytes(SettingsDir + name, bytes)); }

    QString Setting(const char *section, const char *key) const
    {
        return TIniFile(SettingsDir + QStringLiteral("Tandrel.ini"))
            .ReadString(QString::fromLatin1(section), QString::fromLatin1(key), QStringLiteral("<missing>"));
    }

    void Start() { Start(Program); }

    void Start(QProcess &program) { ASSERT_TRUE(StartRealProgram(program, Home.path(), QStringLiteral("offscreen"))); }

    // Waits, while the program runs, until ready says it has come far enough.
    template <class F> bool WaitUntil(F ready) { return WaitUntil(ready, Program); }

    template <class F> bool WaitUntil(F ready, QProcess &program)
    {
        QElapsedTimer clock;
        clock.start();
        while (!ready()) {
            if (clock.elapsed() > 60000 || program.state() != QProcess::Running)
                return false;
            QThread::msleep(20);
        }
        return true;
    }

    // SIGTERM; the program must end by itself, cleanly.
    void EndSession() { EndSession(Program); }

    void EndSession(QProcess &program)
    {
        program.terminate();
        const bool ended = program.waitForFinished(60000);
        if (!ended) {
            program.kill();
            program.waitForFinished(10000);
        }
        ASSERT_TRUE(ended) << "still running after SIGTERM";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
    }

    // The running instance answers on its socket in the settings folder.
    bool Listening() const
    {
        QLocalSocket socket;
        socket.connectToServer(SettingsDir + QStringLiteral("Tandrel.socket"));
        return socket.waitForConnected(1000);
    }

    QTemporaryDir Home;
    QString SettingsDir = Home.filePath(QStringLiteral("data/Corvessa Software/Tandrel/"));
    QProcess Program;
};

// The start stops at "Cannot connect", a box of its own loop, before the
// program's loop has begun.
TEST_F(ProgramProcess, EndOfSessionDuringAStartUpErrorBoxEndsTheProgramAndWritesItsSettings)
{
    Put(QStringLiteral("broken.mdb"), "not a database at all\n");
    Put(QStringLiteral("Tandrel.ini"),
        "[Options]\nShowTipsOnStartup=0\n[Databases]\nDatabaseCount=1\nDatabase0=broken.mdb\n");
    Start();
    // The language is written just before the database is opened.
    ASSERT_TRUE(WaitUntil([this] { return Setting("General", "Language") != "<missing>"; }));
    EndSession();
    EXPECT_NE(Setting("MainForm", "Width"), "<missing>");
}

TEST_F(ProgramProcess, EndOfSessionRightAfterTheFirstStartWritesTheSettings)
{
    Start();
    ASSERT_TRUE(WaitUntil([this] { return QFile::exists(SettingsDir + QStringLiteral("sample.mdb")); }));
    EndSession();
    EXPECT_NE(Setting("MainForm", "Width"), "<missing>");
}

// Two starts on one settings folder, on a first run: one runs, the other
// hands over to it and ends, and the files are the running one's alone.
TEST_F(ProgramProcess, TwoStartsOnOneSettingsFolderLeaveOneRunning)
{
    QProcess second;
    Start();
    Start(second);
    QProcess *ended = nullptr;
    for (int turn = 0; turn < 3000 && !ended; ++turn)
        for (QProcess *program : {&Program, &second})
            if (!ended && program->waitForFinished(10))
                ended = program;
    ASSERT_TRUE(ended) << "neither start gave way";
    QProcess &running = ended == &Program ? second : Program;
    EXPECT_EQ(ended->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(ended->exitCode(), 0);
    ASSERT_EQ(running.state(), QProcess::Running);
    ASSERT_TRUE(
        WaitUntil([&] { return Listening() && QFile::exists(SettingsDir + QStringLiteral("sample.mdb")); }, running));

    // A later start while it runs ends by itself, leaving it running.
    QProcess third;
    Start(third);
    ASSERT_TRUE(third.waitForFinished(30000));
    EXPECT_EQ(third.exitCode(), 0);
    EXPECT_EQ(running.state(), QProcess::Running);

    EndSession(running);
    EXPECT_NE(Setting("MainForm", "Width"), "<missing>");
    EXPECT_EQ(QDir(SettingsDir).entryList({QStringLiteral("*.partial")}, QDir::Files | QDir::Hidden), QStringList());
}

// A killed instance leaves its lock and socket files behind; they do not
// keep the next start from running.
TEST_F(ProgramProcess, AnInstanceKilledOutrightDoesNotBlockTheNextStart)
{
    Start();
    ASSERT_TRUE(WaitUntil([this] { return Listening() && Setting("General", "Language") != "<missing>"; }));
    Program.kill();
    ASSERT_TRUE(Program.waitForFinished(30000));
    ASSERT_TRUE(QFile::exists(SettingsDir + QStringLiteral("Tandrel.socket")));
    ASSERT_FALSE(Listening());

    // Without settings the start writes the language, just before it opens
    // its database: it is under way then, past the point of giving way.
    ASSERT_TRUE(QFile::remove(SettingsDir + QStringLiteral("Tandrel.ini")));
    Start();
    ASSERT_TRUE(WaitUntil([this] { return Listening() && Setting("General", "Language") != "<missing>"; }))
        << "the next start did not run";
    EndSession();
}

// Whether the program has its own handler for SIGTERM, as the kernel tells.
bool CatchesSigterm(const QProcess &program)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(program.processId()));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

// A pipe left where the start reads its settings or their companions holds
// neither the start nor the end of the session, and is left where it is.
TEST_F(ProgramProcess, APipeWhereTheSettingsAreReadHoldsNeitherTheStartNorTheEnd)
{
    for (const char *name : {"Tandrel.ini", "Tandrel.ini.unsaved", "Registry.ini"}) {
        SCOPED_TRACE(name);
        QProcess program;
        const PipeInTheWay pipe(SettingsDir + QLatin1String(name), 10000);
        ASSERT_TRUE(pipe.Made());
        Start(program);
        // The window is made, its settings read: it now ends on SIGTERM.
        ASSERT_TRUE(WaitUntil([&program] { return CatchesSigterm(program); }, program));
        if (QLatin1String(name) == QLatin1String("Registry.ini")) {
            // Without a language the start asks the installer's value, then
            // writes the language just before it opens its database.
            ASSERT_TRUE(WaitUntil([this] { return Setting("General", "Language") != "<missing>"; }, program));
        }
        EndSession(program);
        EXPECT_FALSE(pipe.Stuck()) << "the program waited on the pipe";
        EXPECT_TRUE(pipe.StillThere());
        QDir(SettingsDir).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(SettingsDir));
    }
}

}  // namespace
