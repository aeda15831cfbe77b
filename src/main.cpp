// The entry point: creates every window once, in order, and runs the loop.
#include "app/Main.h"
#include "app/DatabaseManager.h"
#include "editors/Contacts.h"
#include "editors/ContactsReport.h"
#include "editors/Notes.h"
#include "editors/Password.h"
#include "editors/Photo.h"
#include "editors/Properties.h"
#include "platform/forms/Application.h"
#include "store/Datamodule.h"
#include "tools/About.h"
#include "tools/Import.h"
#include "tools/Options.h"
#include "tools/Search.h"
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
        new TNotesForm;
        OptionsForm = new TOptionsForm;
        new TContactsForm;
        new TSearchForm;
        new TPhotoForm;
        PropertiesForm = new TPropertiesForm;
        ImportForm = new TImportForm;
        new TPasswordForm;
        TipForm = new TTipForm;
        DatabaseManagerForm = new TDatabaseManagerForm;
        ContactsReportForm = new TContactsReportForm;
        WaitForm = new TWaitForm;
        YetAnotherAboutForm = new TYetAnotherAboutForm;
        mainForm->show();
        result = application.Run();
        // Windows go in the reverse order of their creation, the main window
        // last, so the settings file is open while the others are destroyed.
        delete YetAnotherAboutForm;
        delete WaitForm;
        delete ContactsReportForm;
        delete DatabaseManagerForm;
        delete TipForm;
        delete PasswordForm;
        delete ImportForm;
        delete PropertiesForm;
        delete PhotoForm;
        delete SearchForm;
        delete ContactsForm;
        delete OptionsForm;
        delete NotesForm;
        delete AboutForm;
        delete DM;
        DM = nullptr;
        delete mainForm;
    } catch (...) {
        TApplication::ShowException(std::current_exception());
    }
    return result;
}
