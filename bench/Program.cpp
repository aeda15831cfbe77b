/*
 * Sets up the program's windows as the entry point does, but on a temporary home. The constructor
 * points the XDG data and config folders into Home and writes a settings file there before any
 * window exists, so the main form reads English, no tips and no databases. It then makes the main
 * form, the data module and three editor forms. The destructor closes the database first and
 * resets the main form last.
 */
#include "Program.h"

#include "ContactsFile.h"
#include "editors/Contacts.h"
#include "editors/Password.h"
#include "editors/Photo.h"
#include "store/Datamodule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

Program::Program()
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(Home.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(Home.filePath(QStringLiteral("config"))));
    const QString settings = Home.filePath(QStringLiteral("data/Corvessa Software/Tandrel/"));
    QDir().mkpath(settings);
    QFile ini(settings + QStringLiteral("Tandrel.ini"));
    ini.open(QIODevice::WriteOnly);
    ini.write("[General]\nLanguage=English\n[Options]\nShowTipsOnStartup=0\n[Databases]\nDatabaseCount=0\n"
              "[MainForm]\nWidth=1000\nHeight=700\nTreeViewWidth=300\n");
    ini.close();
    TMainForm::ProgramFolderOverride = QCoreApplication::applicationDirPath() + QStringLiteral("/../");
    Form = std::make_unique<TMainForm>(Session);
    DM = new TDM;
    new TContactsForm(Session, *Form);
    new TPhotoForm(*Form);
    new TPasswordForm;
    Form->Session.Settings.DatabaseKey = BenchKey;
    Form->show();
}

Program::~Program()
{
    // The database is closed while the data module and the editor forms still exist to take part
    // in it.
    Form->CloseDatabase();
    delete PasswordForm;
    delete PhotoForm;
    delete ContactsForm;
    delete DM;
    DM = nullptr;
    Form.reset();
}

void Program::Open(const QString &path)
{
    Form->Session.ActiveDatabasePath = path;
    Form->OpenDatabase(path);
}
