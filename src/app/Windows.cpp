#include "app/Windows.h"

#include "app/Birthday.h"
#include "app/DatabaseManager.h"
#include "app/Main.h"
#include "app/ShowAlarms.h"
#include "editors/Alarms.h"
#include "editors/Contacts.h"
#include "editors/ContactsReport.h"
#include "editors/Links.h"
#include "editors/Notes.h"
#include "editors/Password.h"
#include "editors/Photo.h"
#include "editors/Properties.h"
#include "store/Datamodule.h"
#include "tools/About.h"
#include "tools/Import.h"
#include "tools/ImportOutlookContacts.h"
#include "tools/Options.h"
#include "tools/Search.h"
#include "tools/Tip.h"
#include "tools/Wait.h"

#include <functional>
#include <vector>

namespace {

struct WindowSlot {
    std::function<void()> Create;
    std::function<void()> Destroy;
};

template <typename T> WindowSlot Slot(T *&global)
{
    return {[&global] { global = new T; },
            [&global] {
                delete global;
                global = nullptr;
            }};
}

const std::vector<WindowSlot> &Slots()
{
    static const std::vector<WindowSlot> windows{
        Slot(MainForm),
        Slot(DM),
        Slot(AboutForm),
        Slot(NotesForm),
        Slot(OptionsForm),
        Slot(ContactsForm),
        Slot(LinksForm),
        Slot(AlarmsForm),
        // Each reminder makes a window of its own; all of them go at the end.
        {[] { new TShowAlarmsForm; }, [] { TShowAlarmsForm::DeleteAll(); }},
        Slot(SearchForm),
        Slot(PhotoForm),
        Slot(PropertiesForm),
        Slot(ImportForm),
        Slot(PasswordForm),
        Slot(TipForm),
        Slot(DatabaseManagerForm),
        Slot(ContactsReportForm),
        Slot(BirthdayForm),
        Slot(ImportOutlookContactsForm),
        Slot(WaitForm),
        Slot(YetAnotherAboutForm),
    };
    return windows;
}

}  // namespace

void CreateWindows()
{
    for (const WindowSlot &slot : Slots())
        slot.Create();
}

void DestroyWindows()
{
    const std::vector<WindowSlot> &windows = Slots();
    for (auto slot = windows.rbegin(); slot != windows.rend(); ++slot)
        slot->Destroy();
}
