#pragma once

// The real program as a process of its own on this test's desktop, with a
// private home folder; whatever is still running when a test ends is killed.
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class ProgramProcessDesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display with a window manager";
        ASSERT_TRUE(Home.isValid());
        ASSERT_TRUE(QDir().mkpath(SettingsDir));
    }

    void TearDown() override
    {
        if (Program.state() != QProcess::NotRunning) {
            Program.kill();
            Program.waitForFinished(5000);
        }
    }

    QTemporaryDir Home;
    QString SettingsDir = Home.filePath(QStringLiteral("data/Corvessa Software/Tandrel/"));
    QProcess Program;
};
