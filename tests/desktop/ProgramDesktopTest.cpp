// The real program on this test's desktop: started a second time, and ended
// by SIGTERM as the session ends it when its settings file cannot be written
// (a folder stands where the file should be, which even the superuser cannot
// write over).
#include "desktop/ProgramProcessFixture.h"
#include "desktop/ProgramWindows.h"
#include "support/Files.h"
#include "support/RealProgram.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace {

class ProgramDesktopTest : public ProgramProcessDesktopTest {
protected:
    QString IniPath() const { return SettingsDir + QStringLiteral("Tandrel.ini"); }

    void Start() { Start(Program); }

    void Start(QProcess &program) { ASSERT_TRUE(StartRealProgram(program, Home.path(), QString())); }

    template <class F> bool WaitUntil(F ready)
    {
        return QTest::qWaitFor([&] { return Program.state() != QProcess::Running || ready(); }, 30000) &&
               Program.state() == QProcess::Running;
    }

    // SIGTERM must end the program by itself, cleanly, with nothing left
    // waiting for a click.
    void EndSession()
    {
        Program.terminate();
        const bool ended = Program.waitForFinished(5000);
        ASSERT_TRUE(ended) << "still running after SIGTERM, " << WindowsOfProcess(Program.processId()).Dialogs
                           << " dialog(s) open";
        EXPECT_EQ(Program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(Program.exitCode(), 0);
    }

    QString UnsavedNote() const
    {
        QFile note(SettingsDir + QStringLiteral("Tandrel.ini.unsaved"));
        return note.open(QIODevice::ReadOnly) ? QString::fromUtf8(note.readAll()) : QString();
    }

    void PutSettings(const QByteArray &text) { ASSERT_TRUE(WriteFileBytes(IniPath(), text)); }

    // Settings with nothing to show at the start but the main window.
    void PutQuietSettings() { PutSettings("[General]\nLanguage=English\n[Options]\nShowTipsOnStartup=0\n"); }

    // Up with its database open and nothing but its main window shown.
    void WaitForTheStartToEnd()
    {
        ASSERT_TRUE(WaitUntil([this] {
            return WindowsOfProcess(Program.processId()).All > 0 && QFile::exists(SettingsDir + "sample.mdb");
        }));
        // A box that must not come can only be waited for a set time.
        QTest::qWait(300);
        ASSERT_EQ(WindowsOfProcess(Program.processId()).Dialogs, 0);
    }
};

// The start stops at the box saying the language cannot be stored; the tip of
// the day is still due to show once the start is through.
TEST_F(ProgramDesktopTest, EndOfSessionDuringAStartUpErrorBoxWithUnwritableSettingsEndsCleanly)
{
    ASSERT_TRUE(QDir().mkpath(IniPath()));
    Start();
    ASSERT_TRUE(WaitUntil([this] { return WindowsOfProcess(Program.processId()).Dialogs > 0; }))
        << "no start-up error box";
    EndSession();
    EXPECT_TRUE(UnsavedNote().contains("Unable to write to " + IniPath())) << UnsavedNote().toStdString();
}

// The default database is not a database the program can open: the start
// stops at the box saying so, and the end of the session closes it and
// leaves the file as it was.
TEST_F(ProgramDesktopTest, EndOfSessionDuringTheCannotConnectBoxEndsCleanlyAndLeavesTheFile)
{
    PutQuietSettings();
    const QByteArray notADatabase = QByteArray("These are not the pages of a database.\n").repeated(200);
    const QString database = SettingsDir + QStringLiteral("sample.mdb");
    ASSERT_TRUE(WriteFileBytes(database, notADatabase));
    Start();
    ASSERT_TRUE(WaitUntil([this] { return WindowsOfProcess(Program.processId()).Dialogs > 0; }))
        << "no box saying the database cannot be opened";
    EndSession();
    EXPECT_EQ(FileBytes(database), notADatabase);
}

// Settings that become unwritable while the program runs (a disk filled up,
// a mount made read-only): the end of the session closes without asking.
TEST_F(ProgramDesktopTest, EndOfSessionWithSettingsThatCannotBeWrittenAnyMoreEndsWithoutABox)
{
    PutQuietSettings();
    Start();
    WaitForTheStartToEnd();
    ASSERT_TRUE(QFile::remove(IniPath()));
    ASSERT_TRUE(QDir().mkpath(IniPath()));
    EndSession();
    EXPECT_TRUE(UnsavedNote().contains("Unable to write to " + IniPath())) << UnsavedNote().toStdString();
}

// A second start on the same settings brings the running program back from
// the task bar and ends by itself.
TEST_F(ProgramDesktopTest, ASecondStartBringsTheRunningOneBackAndEnds)
{
    PutQuietSettings();
    Start();
    WaitForTheStartToEnd();
    MinimizeWindowsOf(Program.processId());
    ASSERT_TRUE(WaitUntil([this] { return WindowsOfProcess(Program.processId()).Hidden > 0; }))
        << "the window manager did not minimise the window";

    QProcess second;
    Start(second);
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(WaitUntil([this] { return WindowsOfProcess(Program.processId()).Hidden == 0; })) << "still minimised";
    EndSession();
}

}  // namespace

// The windows a start can put up by itself: the note that the settings were
// not saved when the program last ended (or the box saying that what stands
// in its place is no file), then the tip of the day. The end of the session
// during any of them ends the program without a click.
TEST_F(ProgramDesktopTest, EndOfSessionDuringTheStartsOwnWindowsEndsCleanly)
{
    const QString unsaved = IniPath() + QStringLiteral(".unsaved");
    enum class Shown { SettingsNotSaved, NoteIsNoFile, Tip };
    for (const Shown shown : {Shown::SettingsNotSaved, Shown::NoteIsNoFile, Shown::Tip}) {
        SCOPED_TRACE(int(shown));
        PutSettings("[General]\nLanguage=English\n[Options]\nShowTipsOnStartup=1\n");
        if (shown == Shown::SettingsNotSaved) {
            ASSERT_TRUE(WriteFileBytes(unsaved, "Unable to write to Tandrel.ini\n"));
        }
        std::optional<PipeInTheWay> pipe;
        if (shown == Shown::NoteIsNoFile) {
            pipe.emplace(unsaved, 30000);
            ASSERT_TRUE(pipe->Made());
        }
        Start();
        ASSERT_TRUE(WaitUntil([this] { return WindowsOfProcess(Program.processId()).Dialogs > 0; }))
            << "no window came up at the start";
        EndSession();
        if (pipe) {
            EXPECT_FALSE(pipe->Stuck());
            EXPECT_TRUE(pipe->StillThere());
            pipe.reset();
            QFile::remove(unsaved);
        }
        EXPECT_FALSE(QFile::exists(unsaved));
    }
}
