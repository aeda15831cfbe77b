// The reminder timer of the main window on a real database with the fixed
// clock: which ticks are skipped, the catch-up of the first check, and one
// window and one sound per reminder.
#include "app/MainFormFixture.h"
#include "app/ShowAlarms.h"
#include "platform/core/DateTime.h"
#include "platform/core/FormatSettings.h"
#include "platform/sound/Sound.h"
#include "support/FixedClock.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTimer>

namespace {

// Every helper defaults to this one fixed day, so reminder times, the fixed clock and the date
// labels expected from the windows all fall on the same day.
const QDate Today(2026, 3, 10);

// Builds a local time from an hour and a minute, so the tests can set the clock and the
// appointments to whole minutes.
QDateTime At(int hour, int minute, const QDate &day = Today)
{
    return QDateTime(day, QTime(hour, minute));
}

// Reads the short-date format from a fresh FormatSettings, so the expected date label is formatted
// the way the reminder window is expected to format it.
QString FormatSettingsShortDate()
{
    return FormatSettings().ShortDateFormat;
}

QString FormatSettingsLongTime()
{
    return FormatSettings().LongTimeFormat;
}

class ReminderTimerTest : public MainFormTest {
protected:
    // The settings are written before Start(), so the window starts in English with no tip window
    // and no remembered databases. The sound recorder is installed before the window exists, so
    // every sound path handed to it is collected in Sounds. A new database file is then made in
    // the settings directory and opened.
    void SetUp() override
    {
        MainFormTest::SetUp();
        WriteSettings("[General]\nLanguage=English\n[Options]\nShowTipsOnStartup=0\n[Databases]\nDatabaseCount=0\n");
        Sound::SetRecorder([this](const QString &path) { Sounds.push_back(path); });
        Start();
        Path = SettingsDir + "plans.mdb";
        Form->CreateDatabaseFile(Path);
        Form->OpenDatabase(Path);
    }

    // The reminder windows are deleted and the recorder is cleared before the base teardown, so
    // nothing that captures this fixture outlives it.
    void TearDown() override
    {
        TShowAlarmsForm::DeleteAll();
        Sound::SetRecorder({});
        MainFormTest::TearDown();
    }

    // An appointment with a reminder, added as the calendar adds one.
    int Add(const QDateTime &start, int color, const QString &notes, const QString &recurrency = QString())
    {
        // The row lasts 30 minutes (1800 s), and MinTime and MaxTime repeat its start and end. As
        // the tests use Color, 0 means no reminder, 2 means five minutes before, 6 means one hour
        // before, and 25 is an index past the list. The row's ID is read after Post.
        db::Table &plans = DM->PlansTable;
        plans.Append();
        plans.FieldByName("StartTime")->SetAsDateTime(DateTime::FromDateTime(start));
        plans.FieldByName("EndTime")->SetAsDateTime(DateTime::FromDateTime(start.addSecs(1800)));
        plans.FieldByName("MinTime")->SetAsDateTime(DateTime::FromDateTime(start));
        plans.FieldByName("MaxTime")->SetAsDateTime(DateTime::FromDateTime(start.addSecs(1800)));
        plans.FieldByName("Notes")->SetAsString(notes);
        plans.FieldByName("Recurrency")->SetAsString(recurrency);
        plans.FieldByName("Color")->SetAsInteger(color);
        plans.Post();
        return plans.FieldByName("ID")->AsInteger();
    }

    // Sets the fixed clock first and then calls the timer handler directly, so each check runs at
    // once at the chosen moment instead of waiting for Timer.
    void Tick(const QDateTime &now)
    {
        Clock.Set(now);
        Form->TimerTimer(Form->Timer);
    }

    // Only visible top-level reminder windows count, so a window that was closed but is still
    // waiting for deletion is left out.
    static std::vector<TShowAlarmsForm *> Windows()
    {
        std::vector<TShowAlarmsForm *> shown;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *reminder = qobject_cast<TShowAlarmsForm *>(window); reminder && reminder->isVisible())
                shown.push_back(reminder);
        return shown;
    }

    // The clock starts at 06:00, before any reminder used in these tests falls due.
    FixedClock Clock{At(6, 0)};
    QString Path;
    std::vector<QString> Sounds;
};

TEST_F(ReminderTimerTest, TicksAreSkippedWhileTheWindowIsBusyAndTheNextOneCatchesUp)
{
    // With Color 2 the Dentist appointment at 09:00 falls due at 08:55, so the tick at 08:00 is
    // counted but shows nothing. The interval of 60000 ms is one minute.
    Add(At(9, 0), 2, "Dentist");  // 5 minutes: due from 08:55
    Tick(At(8, 0));
    EXPECT_EQ(TMainFormProbe{*Form}.TimerTicks(), 1);
    EXPECT_EQ(Form->Timer->interval(), 60000);
    EXPECT_TRUE(Windows().empty());

    // Each flag alone holds the tick back: not counted, nothing shown.
    const TMainFormProbe probe{*Form};
    // Each of the three integer flags is raised alone for a tick at 08:58, which is past 08:55,
    // and lowered again. The bool flags below are tested the same way at 08:59.
    for (int32_t *flag : {&Form->Session.TipWindowOpen, &probe.BuildingTree(), &probe.ClosingDatabase()}) {
        *flag = 1;
        Tick(At(8, 58));
        *flag = 0;
    }
    for (bool *flag : {&probe.Starting(), &probe.ChangingSelection()}) {
        *flag = true;
        Tick(At(8, 59));
        *flag = false;
    }
    // The count is still 1: none of the five held-back ticks was counted.
    EXPECT_EQ(TMainFormProbe{*Form}.TimerTicks(), 1);
    EXPECT_TRUE(Windows().empty());

    // The moment passed while ticks were held back: the next one shows it,
    // after the start too, and only once.
    Tick(At(9, 10));
    ASSERT_EQ(Windows().size(), 1u);
    EXPECT_EQ(Windows()[0]->Memo->toPlainText(), "Dentist");
    // A single sound, the ding file from the program directory.
    EXPECT_EQ(Sounds, std::vector<QString>{ExeDir + "ding.wav"});
    Tick(At(9, 11));
    EXPECT_EQ(Windows().size(), 1u);
    // Three ticks were counted: 08:00, 09:10 and 09:11.
    EXPECT_EQ(TMainFormProbe{*Form}.TimerTicks(), 3);
}

TEST_F(ReminderTimerTest, TwoRemindersInOneTickOpenTwoWindowsOnTopAndGoWhenClosed)
{
    Add(At(9, 0), 2, "First");
    Add(At(9, 30), 6, "Second");  // 1 hour
    Add(At(9, 0), 0, "No remind");
    Add(At(9, 0), 25, "Index past the list");
    // At 08:56 the two in-range reminders are due. First is due from 08:55 and Second from 08:30,
    // one hour before 09:30. The row with 0 and the row with 25 open nothing.
    Tick(At(8, 56));
    std::vector<TShowAlarmsForm *> windows = Windows();
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(Sounds.size(), 2u);
    QStringList texts;
    for (TShowAlarmsForm *window : windows) {
        texts << window->Memo->toPlainText();
        EXPECT_EQ(window->windowTitle(), "Appointment");
        EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_FALSE(window->isModal());
        EXPECT_EQ(window->DateLabel->text(), Today.toString(FormatSettingsShortDate()));
    }
    texts.sort();
    EXPECT_EQ(texts, (QStringList{"First", "Second"}));

    QPointer<TShowAlarmsForm> first = windows[0];
    first->OKButton->click();
    // The OK button is expected to delete the window later. Handling the pending deferred deletes
    // lets QPointer prove that the window was destroyed, not only hidden.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(Windows().size(), 1u);
}

TEST_F(ReminderTimerTest, FirstCheckAfterAnOpenCatchesUpWhatFellDueWhileTheFileWasClosed)
{
    const QDate yesterday = Today.addDays(-1);
    Add(At(7, 0), 2, "While closed");
    Add(At(20, 0, yesterday), 2, "Before the close");
    Add(At(7, 30, yesterday), 2, "Daily", "RRULE:FREQ=DAILY");
    // The database closes at 06:00. That is after yesterday's 20:00 appointment fell due at 19:55,
    // but before today's 07:00 appointment (due 06:55) and today's 07:30 daily occurrence (due
    // 07:25).
    Clock.Set(At(6, 0));
    Form->CloseDatabase();

    Clock.Set(At(7, 45));
    Form->OpenDatabase(Path);
    // The first check after the reopen at 07:45 shows both reminders that fell due while the file
    // was closed. Yesterday's reminder is not shown, and the next tick at 07:46 shows nothing
    // more.
    Tick(At(7, 45));
    QStringList texts;
    for (TShowAlarmsForm *window : Windows())
        texts << window->Memo->toPlainText() + " " + window->TimeLabel->text() + " " + window->DateLabel->text();
    texts.sort();
    // The daily one shows today's occurrence, not its first.
    const QString today = Today.toString(FormatSettingsShortDate());
    EXPECT_EQ(texts, (QStringList{"Daily " + QTime(7, 30).toString(FormatSettingsLongTime()) + " " + today,
                                  "While closed " + QTime(7, 0).toString(FormatSettingsLongTime()) + " " + today}));
    Tick(At(7, 46));
    EXPECT_EQ(Windows().size(), 2u);
}

TEST_F(ReminderTimerTest, NothingIsShownWhileNoDatabaseIsOpen)
{
    Add(At(9, 0), 2, "Dentist");
    Form->CloseDatabase();
    Tick(At(8, 57));
    Tick(At(8, 58));
    EXPECT_TRUE(Windows().empty());
    // Ticks are counted even with no database open. Both ticks fall after 08:55, yet no window
    // opens.
    EXPECT_EQ(TMainFormProbe{*Form}.TimerTicks(), 2);
}

TEST_F(ReminderTimerTest, WhileTicksAreHeldBackAtTheStartTheTimerDoesNotSpin)
{
    Add(At(9, 0), 2, "Dentist");
    ASSERT_EQ(TMainFormProbe{*Form}.TimerTicks(), 0);
    // An interval of 1 ms makes the timer fire again at once. While Starting() holds ticks back,
    // the interval is expected to grow to at least a second. Once the flag is lowered, the
    // interval returns to one minute and the held-back reminder is shown.
    Form->Timer->setInterval(1);              // the first tick comes at once
    TMainFormProbe{*Form}.Starting() = true;  // a birthday window is up
    Tick(At(8, 0));
    EXPECT_GE(Form->Timer->interval(), 1000);
    TMainFormProbe{*Form}.Starting() = false;
    Tick(At(8, 56));
    EXPECT_EQ(Form->Timer->interval(), 60000);
    EXPECT_EQ(Windows().size(), 1u);
}

TEST_F(ReminderTimerTest, RemindersDueTogetherAreCascadedOnTheScreen)
{
    // Forty reminders fall due on the same tick. Each window has to lie inside the screen's
    // available area, and their positions have to differ.
    constexpr int Count = 40;
    for (int i = 0; i < Count; ++i)
        Add(At(9, 0), 2, QStringLiteral("Call %1").arg(i));
    Tick(At(8, 56));
    const std::vector<TShowAlarmsForm *> windows = Windows();
    ASSERT_EQ(windows.size(), size_t(Count));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QSet<std::pair<int, int>> places;
    for (TShowAlarmsForm *window : windows) {
        EXPECT_TRUE(screen.contains(window->geometry())) << window->x() << "," << window->y();
        places.insert({window->x(), window->y()});
    }
    // Stacked in one spot only the top one is seen; even a screen of 800 by
    // 600 has room for seven steps before they start again.
    EXPECT_GE(places.size(), 7);
}

}  // namespace
