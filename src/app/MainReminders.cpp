// The reminder timer and its windows, the calendar command and the birthday
// check. Which reminders and birthdays are due is worked out by the store.
#include "app/Main.h"

#include "app/Birthday.h"
#include "app/ShowAlarms.h"
#include "editors/Alarms.h"
#include "platform/core/FormatSettings.h"
#include "platform/forms/Application.h"
#include "platform/forms/Dialogs.h"
#include "platform/sound/Sound.h"
#include "store/Birthdays.h"
#include "store/Datamodule.h"
#include "store/Reminders.h"

#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <algorithm>

namespace {
constexpr int TickInterval = 60000;
// Between tries while a tick is held back: a birthday window at the start
// may wait for hours with nobody at the desk.
constexpr int HeldBackInterval = 1000;
}

void TMainForm::ConnectReminderHandlers()
{
    connect(Timer, &QTimer::timeout, this, Guarded([this] { TimerTimer(Timer); }));
    connect(Commands.CalendarAction, &QAction::triggered, this,
            Guarded([this] { CalendarActionExecute(Commands.CalendarAction); }));
    Timer->start();
}

void TMainForm::TimerTimer(QObject *)
{
    // Modal windows run their own loops: while the window is first shown, the
    // tree is built, the selection changes, the tip is up or contacts are
    // imported, a tick could come in the middle of that work. The check of
    // the next tick reaches back to the last one, so nothing due meanwhile is
    // lost.
    if (Session.TipWindowOpen || Starting || BuildingTree || ChangingSelection || ClosingDatabase ||
        ImportingContacts) {
        Timer->setInterval(std::max(Timer->interval(), HeldBackInterval));
        return;
    }
    ++TimerTicks;
    const TDateTime now = DateTime::Now();
    if (TimerTicks == 1)
        Timer->setInterval(TickInterval);
    if (!Session.DatabaseOpen)
        return;
    const std::optional<TDateTime> since = Session.LastReminderCheck;
    Session.LastReminderCheck = now;
    for (TAlarmInfo *entry : TakeDueReminders(Session.AlarmInfos, now, since))
        ShowReminder(*entry);
}

void TMainForm::ShowReminder(const TAlarmInfo &entry)
{
    // A window of its own, not owned by the main window, so it shows even
    // while the main window is minimised or hidden in the tray.
    auto *window = new TShowAlarmsForm;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->Memo->setPlainText(entry.Notes);
    const QDateTime start = DateTime::ToDateTime(entry.ShownStart);
    window->DateLabel->setText(start.date().toString(FormatSettings().ShortDateFormat));
    window->TimeLabel->setText(start.time().toString(FormatSettings().LongTimeFormat));
    // In front, but the keyboard stays where the user is typing: a space or
    // Enter meant for another window must not dismiss it unread.
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->PlaceCascaded();
    window->show();
    window->raise();
    if (!Session.Settings.SoundFile.isEmpty())
        Sound::PlayFile(QDir::isAbsolutePath(Session.Settings.SoundFile)
                            ? Session.Settings.SoundFile
                            : Session.Program.ExeDir + Session.Settings.SoundFile);
}

void TMainForm::CalendarActionExecute(QObject *)
{
    AlarmsForm->show();
    AlarmsForm->raise();
    AlarmsForm->activateWindow();
}

void TMainForm::CheckBirthdays()
{
    if (!BirthdayForm)
        return;
    db::Table &contacts = DM->ContactsTable;
    contacts.SetFiltered(false);
    contacts.Open();
    const QDate today = DateTime::ToDate(DateTime::Now());
    for (const TDueBirthday &due :
         DueBirthdays(DM->Connection, today, Session.Settings.RemindBirthday, Session.ActivePasswords)) {
        if (!contacts.Locate(QStringLiteral("ID"), due.ContactID))
            continue;
        BirthdayForm->ShowFor(due.Locked, due.Title);
        if (!DM->Connection.Connected())
            return;  // the session ended under the window and closed the file
        // What was typed in the window is kept before the next contact.
        contacts.PostPendingEdit();
    }
}
