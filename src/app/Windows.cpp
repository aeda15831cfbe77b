/*
 * Builds every window of the program in a fixed order and destroys them in the reverse order. Each
 * window gets a slot: a create action that stores the new window in its global pointer, and a
 * destroy action that deletes it and sets the pointer back to null. CreateWindows builds the list
 * for the session, keeps it and runs each create front to back. DestroyWindows runs each destroy
 * back to front, then empties the list.
 */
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

template <typename T> WindowSlot Slot(T *&global, std::function<T *()> make)
{
    // The global is captured by reference, so the program-wide pointer itself is set, not a copy.
    return {[&global, make] { global = make(); },
            [&global] {
                delete global;
                global = nullptr;
            }};
}

template <typename T> WindowSlot Slot(T *&global)
{
    // Windows needing no arguments are made with their default constructor.
    return Slot<T>(global, [] { return new T; });
}

std::vector<WindowSlot> Slots(TSession &session)
{
    // The main window's slot comes first because later factories dereference MainForm; they read
    // it when they run, after it was set.
    return {
        Slot<TMainForm>(MainForm, [&session] { return new TMainForm(session); }),
        Slot(DM),
        Slot(AboutForm),
        Slot(NotesForm),
        Slot(OptionsForm),
        Slot<TContactsForm>(ContactsForm, [&session] { return new TContactsForm(session, *MainForm); }),
        Slot(LinksForm),
        Slot(AlarmsForm),
        // Each reminder makes a window of its own; all of them go at the end.
        {[] { new TShowAlarmsForm; }, [] { TShowAlarmsForm::DeleteAll(); }},
        Slot<TSearchForm>(SearchForm, [&session] { return new TSearchForm(session, *MainForm); }),
        Slot<TPhotoForm>(PhotoForm, [] { return new TPhotoForm(*MainForm); }),
        Slot<TPropertiesForm>(PropertiesForm, [&session] { return new TPropertiesForm(session, *MainForm); }),
        Slot(ImportForm),
        Slot(PasswordForm),
        Slot<TTipForm>(TipForm, [&session] { return new TTipForm(session); }),
        Slot(DatabaseManagerForm),
        Slot(ContactsReportForm),
        Slot(BirthdayForm),
        Slot(ImportOutlookContactsForm),
        Slot(WaitForm),
        Slot(YetAnotherAboutForm),
    };
}

// The windows made, to be destroyed in the reverse order.
std::vector<WindowSlot> &Made()
{
    // Kept between calls so DestroyWindows finds the slots CreateWindows made.
    static std::vector<WindowSlot> made;
    return made;
}

}  // namespace

void CreateWindows(TSession &session)
{
    Made() = Slots(session);
    for (const WindowSlot &slot : Made())
        slot.Create();
}

void DestroyWindows()
{
    std::vector<WindowSlot> &windows = Made();
    for (auto slot = windows.rbegin(); slot != windows.rend(); ++slot)
        slot->Destroy();
    windows.clear();
}
