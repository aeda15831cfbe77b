#pragma once

// A main window on a private home folder, with the message boxes, modal
// windows and the desktop opener recorded instead of shown.
#include "app/Main.h"
#include "app/TreeView.h"
#include "platform/forms/QtLanguage.h"
#include "platform/ini/IniFile.h"
#include "store/Datamodule.h"
#include "support/PrivateHome.h"
#include "support/RecordedDesktop.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// The main window's own state that tests set or read.
struct TMainFormProbe {
    TMainForm &Form;

    QMenuBar *MainMenu() const { return Form.MainMenu; }
    QToolBar *TreeViewToolbar() const { return Form.TreeViewToolbar; }
    QMenu *TrayPopupMenu() const { return Form.TrayPopupMenu; }
    QObject *ActionList() const { return Form.ActionList; }
    const QString &RichTextLanguage() const { return Form.RichTextLanguage; }
    bool &Starting() const { return Form.Starting; }
    bool &ChangingSelection() const { return Form.ChangingSelection; }
    bool &ShiftAtMouseDown() const { return Form.ShiftAtMouseDown; }
    int32_t &BuildingTree() const { return Form.BuildingTree; }
    int32_t &ClosingDatabase() const { return Form.ClosingDatabase; }
    int32_t TimerTicks() const { return Form.TimerTicks; }
    void WritePlacement() const { Form.WritePlacement(); }
};

class MainFormTest : public ::testing::Test, protected RecordedDesktop {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Home.isValid());
        SettingsDir = Home.SettingsDir();
        ExeDir = Home.filePath(QStringLiteral("program/"));
        QDir().mkpath(ExeDir + QStringLiteral("Languages"));
        TMainForm::ProgramFolderOverride = ExeDir;
        DM = new TDM;
    }

    void TearDown() override
    {
        Form.reset();
        Session.reset();
        delete DM;
        DM = nullptr;
        TMainForm::ProgramFolderOverride.clear();
        UseQtLanguage(QLocale::system());  // a language a test chose stays with it
    }

    void WriteSettings(const QByteArray &text)
    {
        QDir().mkpath(SettingsDir);
        QFile file(IniPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QString IniPath() const { return SettingsDir + QStringLiteral("Tandrel.ini"); }
    QString Setting(const char *section, const char *key) const
    {
        return TIniFile(IniPath()).ReadString(QString::fromLatin1(section), QString::fromLatin1(key),
                                              QStringLiteral("<missing>"));
    }

    // A main window not yet shown, on a session of its own as each start of
    // the program has.
    TMainForm &Make()
    {
        Form.reset();
        Session = std::make_unique<TSession>();
        Form = std::make_unique<TMainForm>(*Session);
        return *Form;
    }

    TMainForm &Start()
    {
        Make().show();
        return *Form;
    }

    // Exit, then let the window go as the entry point does.
    void ExitAndDestroy()
    {
        Form->Commands.ExitAction->trigger();
        Form.reset();
    }

    PrivateHome Home;
    QString SettingsDir;
    QString ExeDir;
    std::unique_ptr<TSession> Session;
    std::unique_ptr<TMainForm> Form;
};
