// The entry point: creates every window once, in order, and runs the loop.
#include "app/Main.h"
#include "app/Birthday.h"
#include "app/DatabaseManager.h"
#include "app/ShowAlarms.h"
#include "editors/Alarms.h"
#include "editors/Contacts.h"
#include "editors/Password.h"
#include "editors/Photo.h"
#include "editors/Properties.h"
#include "platform/forms/Application.h"
#include "store/Datamodule.h"
#include "tools/About.h"
#include "tools/Import.h"
#include "tools/Options.h"
#include "tools/Tip.h"
#include "tools/Wait.h"

int main(int argc, char **argv)
{
    TApplication application(argc, argv);
    TApplication::setApplicationName(QStringLiteral("Tandrel"));
    TApplication::setOrganizationName(QStringLiteral("Corvessa Software"));
    int result = 0;
    try {
        auto *mainForm = new TMainForm;
        DM = new TDM;
        AboutForm = new TAboutForm;
        OptionsForm = new TOptionsForm;
        new TContactsForm;
        new TAlarmsForm;
        new TShowAlarmsForm;
        new TPhotoForm;
        PropertiesForm = new TPropertiesForm;
        ImportForm = new TImportForm;
        new TPasswordForm;
        TipForm = new TTipForm;
        DatabaseManagerForm = new TDatabaseManagerForm;
        new TBirthdayForm;
        WaitForm = new TWaitForm;
        YetAnotherAboutForm = new TYetAnotherAboutForm;
        mainForm->show();
        result = application.exec();
        // Windows go in the reverse order of their creation, the main window
        // last, so the settings file is open while the others are destroyed.
        delete YetAnotherAboutForm;
        delete WaitForm;
        delete BirthdayForm;
        delete DatabaseManagerForm;
        delete TipForm;
        delete PasswordForm;
        delete ImportForm;
        delete PropertiesForm;
        delete PhotoForm;
        TShowAlarmsForm::DeleteAll();
        delete AlarmsForm;
        delete ContactsForm;
        delete OptionsForm;
        delete AboutForm;
        delete DM;
        DM = nullptr;
        delete mainForm;
    } catch (...) {
        TApplication::ShowException(std::current_exception());
    }
    return result;
}
