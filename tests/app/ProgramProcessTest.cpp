// The real program as a process of its own, on a private home folder, ended
// by SIGTERM as the desktop session ends it.
#include "platform/ini/IniFile.h"
#include "support/Files.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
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

    void Start()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), Home.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), Home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), Home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), Home.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        Program.setProcessEnvironment(environment);
        Program.setProcessChannelMode(QProcess::ForwardedChannels);
        Program.start(QStringLiteral(TANDREL_DATA_DIR "/tandrel"), {});
        ASSERT_TRUE(Program.waitForStarted(30000));
    }

    // Waits, while the program runs, until ready says it has come far enough.
    template <class F> bool WaitUntil(F ready)
    {
        QElapsedTimer clock;
        clock.start();
        while (!ready()) {
            if (clock.elapsed() > 60000 || Program.state() != QProcess::Running)
                return false;
            QThread::msleep(20);
        }
        return true;
    }

    // SIGTERM; the program must end by itself, cleanly.
    void EndSession()
    {
        Program.terminate();
        const bool ended = Program.waitForFinished(60000);
        if (!ended) {
            Program.kill();
            Program.waitForFinished();
        }
        ASSERT_TRUE(ended) << "still running after SIGTERM";
        EXPECT_EQ(Program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(Program.exitCode(), 0);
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

}  // namespace
