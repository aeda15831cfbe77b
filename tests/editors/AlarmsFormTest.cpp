// The calendar window over the Plans table of a real database: what the
// planner and the side controls write into each row, what reaches the
// reminder list, and that looking around writes nothing.
#include "app/MainFormFixture.h"
#include "editors/Alarms.h"
#include "platform/core/DateTime.h"
#include "platform/planner/Planner.h"
#include "store/Reminders.h"
#include "support/Faults.h"
#include "support/FixedClock.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

namespace {

// The day every appointment in these tests is placed on, and the day the calendar is expected to
// select when it opens; the other days used are offsets from it.
const QDate Monday(2026, 12, 7);

// Converts a day, hour and minute into the stored time type through QDateTime, so rows written
// here and the values expected from the planner go through the same conversion; At(Monday, 9) is
// nine o'clock on that day.
TDateTime At(const QDate &day, int hour, int minute = 0)
{
    return DateTime::FromDateTime(QDateTime(day, QTime(hour, minute)));
}

// Turns a stored time back into a QDateTime, so that expectations can be written as QDateTime
// values and failures print readably.
QDateTime Stamp(TDateTime value)
{
    return DateTime::ToDateTime(value);
}

// Runs the main form with one empty database file opened in it and the calendar window shown; each
// test adds its own Plans rows through DM and reads them back row by row.
class AlarmsFormTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        // Written before Start, so the program starts in English, with no tips window and with no
        // databases listed; the window title checked below depends on the English setting.
        WriteSettings("[General]\nLanguage=English\n[Options]\nShowTipsOnStartup=0\n[Databases]\nDatabaseCount=0\n");
        Start();
        Calendar = std::make_unique<TAlarmsForm>();
        Form->CreateDatabaseFile(SettingsDir + "plans.mdb");
        Form->OpenDatabase(SettingsDir + "plans.mdb");
        Calendar->show();
        // Scrolls the planner before any test clicks or drags; Middle, Click and Drag use viewport
        // positions, so every item rectangle the tests use depends on this top row.
        Calendar->DBPlanner->SetTopRow(16);
    }

    void TearDown() override
    {
        // Destroys the calendar first, in the reverse order of SetUp, before the base fixture ends
        // the main form.
        Calendar.reset();
        MainFormTest::TearDown();
    }

    // Appends a Plans row directly, without the planner, and returns its key; the planner shows
    // the row only after Refresh. The key is a fresh upper-case GUID in braces, the same shape the
    // insert test expects the planner to produce. MinTime and MaxTime copy the start and end,
    // Subject gets a fixed text that later tests check is never rewritten, and Color holds the
    // reminder's lead-time index.
    QString Add(TDateTime start, TDateTime end, const QString &notes, int color = 0,
                const QString &recurrency = QString())
    {
        db::Table &plans = DM->PlansTable;
        plans.Append();
        const QString key = QStringLiteral("{%1}").arg(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
        plans.FieldByName("Key")->SetAsString(key);
        plans.FieldByName("StartTime")->SetAsDateTime(start);
        plans.FieldByName("EndTime")->SetAsDateTime(end);
        plans.FieldByName("MinTime")->SetAsDateTime(start);
        plans.FieldByName("MaxTime")->SetAsDateTime(end);
        plans.FieldByName("Notes")->SetAsString(notes);
        plans.FieldByName("Subject")->SetAsString("2026-12-01-08-00-00");
        plans.FieldByName("Color")->SetAsInteger(color);
        plans.FieldByName("Recurrency")->SetAsString(recurrency);
        plans.Post();
        return key;
    }

    db::Field *Row(const QString &key, const char *field)
    {
        // Makes the keyed row current before the field is read; a missing key records a failure
        // and the field of whatever row is current is returned.
        EXPECT_TRUE(DM->PlansTable.Locate("Key", key));
        return DM->PlansTable.FieldByName(field);
    }

    // Scans the session's reminder list for the entry with the row's ID; nullptr means the row has
    // no entry in that list.
    const TAlarmInfo *EntryOf(const QString &key)
    {
        const int id = Row(key, "ID")->AsInteger();
        for (uint32_t i = 0; i < Form->Session.AlarmInfos.Count(); ++i)
            if (Form->Session.AlarmInfos.Get(i).ID == id)
                return &Form->Session.AlarmInfos.Get(i);
        return nullptr;
    }

    // Every row as text, to see that nothing was written.
    QStringList Rows()
    {
        QStringList rows;
        db::Table &plans = DM->PlansTable;
        // Walks every row from First to Eof, which moves the current row; the fields are joined
        // with '|' in a fixed order, so two snapshots compare equal only when none of the listed
        // fields changed.
        for (plans.First(); !plans.Eof(); plans.Next()) {
            QStringList fields;
            for (const char *name : {"ID", "Key", "StartTime", "EndTime", "Notes", "Subject", "Color", "Caption",
                                     "Recurrency", "MinTime", "MaxTime"})
                fields << plans.FieldByName(name)->AsString();
            rows << fields.join('|');
        }
        return rows;
    }

    void ShowDay(const QDate &day)
    {
        Calendar->MonthCalendar->setSelectedDate(day);  // as a click on the day does
    }

    // Mouse events go to the viewport, the widget the rectangles from ItemRect and CellRect are
    // measured in.
    QWidget *View() { return Calendar->DBPlanner->viewport(); }
    QPoint Middle(const QString &key)
    {
        return Calendar->DBPlanner->ItemRect(Calendar->DBPlanner->FindItem(key)).center();
    }
    // Clicks the centre of the item's rectangle, which selects that appointment.
    void Click(const QString &key) { QTest::mouseClick(View(), Qt::LeftButton, {}, Middle(key)); }

    // Press, a move to the halfway point, a move to the target, then release, so the planner sees
    // motion between press and release and not just a jump.
    void Drag(const QPoint &from, const QPoint &to)
    {
        QTest::mousePress(View(), Qt::LeftButton, {}, from);
        QTest::mouseMove(View(), from + (to - from) / 2);
        QTest::mouseMove(View(), to);
        QTest::mouseRelease(View(), Qt::LeftButton, {}, to);
    }

    void ChooseReminder(int index)
    {
        // setCurrentIndex from code does not emit activated, the signal a choice made by the user
        // emits, so it is emitted here to make the form react as it does to a pick from the list.
        Calendar->TimeBeforeComboBox->setCurrentIndex(index);
        emit Calendar->TimeBeforeComboBox->activated(index);
    }

    // Fixes the time at seven o'clock on Monday; the delete test moves it later.
    FixedClock Clock{QDateTime(Monday, QTime(7, 0))};
    std::unique_ptr<TAlarmsForm> Calendar;
};

// Checks the window's starting state, then inserts over a range of cells and checks the row
// written, the editing state, the side controls and the reminder list entry.
TEST_F(AlarmsFormTest, InsertWritesAKeyedRowOverTheCellsWithNoReminder)
{
    EXPECT_EQ(Calendar->windowTitle(), "Calendar");
    EXPECT_FALSE(Calendar->parentWidget());  // a window of its own, with its own taskbar entry
    EXPECT_EQ(Calendar->MonthCalendar->selectedDate(), Monday);
    EXPECT_FALSE(Calendar->TimeBeforeComboBox->isEnabled());
    EXPECT_FALSE(Calendar->TimeBeforeComboBox->isEditable());
    EXPECT_EQ(Calendar->TimeBeforeComboBox->count(), LeadTimeIndexCount);

    TDBPlanner *planner = Calendar->DBPlanner;
    planner->SelectCells(0, 20, 23);  // 10:00 to 11:30
    // Insert writes the row at once, so the table holds one record right after the key press.
    QTest::keyClick(planner, Qt::Key_Insert);
    ASSERT_EQ(DM->PlansTable.RecordCount(), 1);
    const QString key = planner->SelectedItem()->Key;
    // The generated key must be an upper-case GUID in braces, with groups of 8, 4, 4, 4 and 12 hex
    // digits.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$")).match(key).hasMatch())
        << key.toStdString();
    EXPECT_EQ(Stamp(Row(key, "StartTime")->AsDateTime()), QDateTime(Monday, QTime(10, 0)));
    EXPECT_EQ(Stamp(Row(key, "EndTime")->AsDateTime()), QDateTime(Monday, QTime(11, 30)));
    // A new appointment's Notes holds one carriage return, not an empty text.
    EXPECT_EQ(Row(key, "Notes")->AsString(), "\r");
    EXPECT_EQ(Row(key, "Color")->AsInteger(), 0);
    EXPECT_FALSE(Row(key, "Caption")->AsBoolean());
    EXPECT_TRUE(Row(key, "Recurrency")->AsString().isEmpty());
    // The new item opens for editing and the lead-time box is enabled, with index 0 both in the
    // row and in the reminder list entry.
    EXPECT_TRUE(planner->IsEditing());
    EXPECT_TRUE(Calendar->TimeBeforeComboBox->isEnabled());
    EXPECT_TRUE(Calendar->NoRecurrencyRadioButton->isChecked());
    ASSERT_NE(EntryOf(key), nullptr);
    EXPECT_EQ(EntryOf(key)->RemindIndex, 0);
}

TEST_F(AlarmsFormTest, EachRecurrenceAndReminderIsStoredAndReachesTheReminderList)
{
    const QString key = Add(At(Monday, 9), At(Monday, 10), "Standup");
    Calendar->DBPlanner->Refresh();
    Click(key);
    // Each button writes its RRULE text and the no-recurrence button writes an empty text; after
    // every write the same appointment must still be selected.
    const std::pair<QRadioButton *, QString> rules[] = {
        {Calendar->DailyRecurrencyRadioButton, "RRULE:FREQ=DAILY"},
        {Calendar->WeeklyRecurrencyRadioButton, "RRULE:FREQ=WEEKLY"},
        {Calendar->MonthlyRecurrencyRadioButton, "RRULE:FREQ=MONTHLY"},
        {Calendar->YearlyRecurrencyRadioButton, "RRULE:FREQ=YEARLY"},
        {Calendar->NoRecurrencyRadioButton, ""},
    };
    for (const auto &[button, text] : rules) {
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(Row(key, "Recurrency")->AsString(), text);
        EXPECT_EQ(Calendar->DBPlanner->SelectedItem()->Key, key);
    }
    // Indexes 1, 17, 24 and back to 0: each is stored in Color and in the reminder entry, and the
    // item shows image 1 for any nonzero index and no image (-1) for 0.
    for (int index : {1, 17, 24, 0}) {
        ChooseReminder(index);
        EXPECT_EQ(Row(key, "Color")->AsInteger(), index);
        EXPECT_EQ(EntryOf(key)->RemindIndex, index);
        EXPECT_EQ(Calendar->DBPlanner->FindItem(key)->ImageIndex, index ? 1 : -1);
    }
    // Neither recurrence nor lead-time changes touch Subject or Notes.
    EXPECT_EQ(Row(key, "Subject")->AsString(), "2026-12-01-08-00-00");
    EXPECT_EQ(Row(key, "Notes")->AsString(), "Standup");

    // A stored text that is none of the five checks no button and stays.
    const QString odd = Add(At(Monday, 14), At(Monday, 15), "Odd", 0, "RRULE:FREQ=DAILY;COUNT=3");
    // A stored rule with extra parts matches none of the five buttons, so the no-recurrence button
    // is checked, yet selecting the item must not rewrite the rule.
    Calendar->DBPlanner->Refresh();
    Click(odd);
    EXPECT_TRUE(Calendar->NoRecurrencyRadioButton->isChecked());
    EXPECT_EQ(Row(odd, "Recurrency")->AsString(), "RRULE:FREQ=DAILY;COUNT=3");
}

TEST_F(AlarmsFormTest, DraggingMovesAndSizesTheStoredTimes)
{
    const QString key = Add(At(Monday, 10), At(Monday, 11), "Call");
    Calendar->DBPlanner->Refresh();
    // Two row heights down move a one-hour item by one hour, so one row is half an hour; start and
    // end move together, from 10:00–11:00 to 11:00–12:00.
    Drag(Middle(key), Middle(key) + QPoint(0, 2 * TDBPlanner::RowHeight));
    EXPECT_EQ(Stamp(Row(key, "StartTime")->AsDateTime()), QDateTime(Monday, QTime(11, 0)));
    EXPECT_EQ(Stamp(Row(key, "EndTime")->AsDateTime()), QDateTime(Monday, QTime(12, 0)));
    const QRect rect = Calendar->DBPlanner->ItemRect(Calendar->DBPlanner->FindItem(key));
    // Grabs the bottom edge one pixel inside the item and drops it at the bottom of cell 26, which
    // resizes instead of moving: with half-hour rows, cell 26 runs from 13:00 to 13:30, so the end
    // becomes 13:30.
    Drag(QPoint(rect.center().x(), rect.bottom() - 1),
         Calendar->DBPlanner->CellRect(0, 26).bottomLeft() + QPoint(60, -3));
    EXPECT_EQ(Stamp(Row(key, "EndTime")->AsDateTime()), QDateTime(Monday, QTime(13, 30)));
    EXPECT_EQ(Row(key, "Subject")->AsString(), "2026-12-01-08-00-00");
}

TEST_F(AlarmsFormTest, DeleteRemovesTheRowAndItsReminder)
{
    // Both rows get lead-time index 2; only the first is deleted, the second shows what stays in
    // the reminder list.
    const QString key = Add(At(Monday, 10), At(Monday, 11), "Gone", 2);
    const QString kept = Add(At(Monday, 12), At(Monday, 13), "Kept", 2);
    const int id = Row(key, "ID")->AsInteger();
    Calendar->DBPlanner->Refresh();
    Click(key);
    EXPECT_EQ(Calendar->TimeBeforeComboBox->currentIndex(), 2);
    QTest::keyClick(Calendar->DBPlanner, Qt::Key_Delete);
    // After Delete the ID is gone, one row remains, and the lead-time box is disabled and back at
    // 0.
    EXPECT_FALSE(DM->PlansTable.Locate("ID", id));
    EXPECT_EQ(DM->PlansTable.RecordCount(), 1);
    EXPECT_FALSE(Calendar->TimeBeforeComboBox->isEnabled());
    EXPECT_EQ(Calendar->TimeBeforeComboBox->currentIndex(), 0);
    // No reminder entry keeps the deleted row's ID.
    for (uint32_t i = 0; i < Form->Session.AlarmInfos.Count(); ++i)
        EXPECT_NE(Form->Session.AlarmInfos.Get(i).ID, id);
    // A timer tick after the deletion leaves the kept appointment listed and not yet marked as
    // shown.
    Clock.Set(QDateTime(Monday, QTime(9, 57)));
    Form->TimerTimer(Form->Timer);
    EXPECT_NE(EntryOf(kept), nullptr);
    EXPECT_FALSE(EntryOf(kept)->Shown);
}

TEST_F(AlarmsFormTest, AChangeOfReminderKeepsTheSameAppointmentSelected)
{
    // Overlapping, and a daily series whose first day was last week.
    const QString first = Add(At(Monday, 9), At(Monday, 11), "First");
    // Second overlaps First, and the series started a week earlier, so Monday shows only an
    // occurrence of it; the planner must list all three.
    const QString second = Add(At(Monday, 10), At(Monday, 12), "Second", 3);
    const QString series = Add(At(Monday.addDays(-7), 8), At(Monday.addDays(-7), 9), "Series", 0, "RRULE:FREQ=DAILY");
    Calendar->DBPlanner->Refresh();
    ASSERT_EQ(Calendar->DBPlanner->ItemCount(), 3);
    // After each change of lead time, the clicked item, not an overlapping one or one at the
    // series' first day, must still be selected, with its index shown and stored.
    for (const QString &key : {second, series, first}) {
        Click(key);
        ChooseReminder(5);
        ASSERT_TRUE(Calendar->DBPlanner->SelectedItem());
        EXPECT_EQ(Calendar->DBPlanner->SelectedItem()->Key, key);
        EXPECT_EQ(Calendar->TimeBeforeComboBox->currentIndex(), 5);
        EXPECT_EQ(Row(key, "Color")->AsInteger(), 5);
    }
    // First was clicked last, so the memo shows its notes.
    EXPECT_EQ(Calendar->AlarmMemo->toPlainText(), "First");
}

// A change the file refuses is reported, and the side controls go back to
// what is stored, so what the user sees is what reminds.
TEST_F(AlarmsFormTest, ARefusedChangeLeavesTheControlsShowingWhatIsStored)
{
    const QString key = Add(At(Monday, 9), At(Monday, 10), "Dentist", 3);
    Calendar->DBPlanner->Refresh();
    Click(key);
    ASSERT_EQ(Calendar->TimeBeforeComboBox->currentIndex(), 3);
    ASSERT_TRUE(Calendar->NoRecurrencyRadioButton->isChecked());
    // Three kinds of change, each made while writes fail: lead time, recurrence and a drag of the
    // time.
    const struct {
        const char *Change;
        std::function<void()> Make;
    } changes[] = {
        {"lead time", [this] { ChooseReminder(5); }},
        {"recurrence", [this] { Calendar->WeeklyRecurrencyRadioButton->click(); }},
        {"time", [&] { Drag(Middle(key), Middle(key) + QPoint(0, 2 * TDBPlanner::RowHeight)); }},
    };
    // Where the item is drawn before any refused change, to check that it has not moved
    // afterwards.
    const QRect shown = Calendar->DBPlanner->ItemRect(Calendar->DBPlanner->FindItem(key));
    for (const auto &change : changes) {
        SCOPED_TRACE(change.Change);
        // Cleared before every change, so each change must report exactly once.
        Messages.clear();
        {
            // Every write fails, as on a file another program holds locked;
            // reading goes on.
            FileSizeLimit refused(512);
            // The refusal lasts only for this inner block; the final change after the loop checks
            // that writing works again once it ends.
            change.Make();
        }
        // After each refusal: one message, Color still 3, recurrence still empty, the box and
        // button back on the stored values, the start unchanged, and the same item selected and
        // drawn where it was.
        EXPECT_EQ(Messages.size(), 1u);
        EXPECT_EQ(Row(key, "Color")->AsInteger(), 3);
        EXPECT_TRUE(Row(key, "Recurrency")->AsString().isEmpty());
        EXPECT_EQ(Calendar->TimeBeforeComboBox->currentIndex(), 3);
        EXPECT_TRUE(Calendar->NoRecurrencyRadioButton->isChecked());
        EXPECT_EQ(Row(key, "StartTime")->AsDateTime(), At(Monday, 9));
        ASSERT_TRUE(Calendar->DBPlanner->SelectedItem());
        EXPECT_EQ(Calendar->DBPlanner->SelectedItem()->Key, key);
        EXPECT_EQ(Calendar->DBPlanner->ItemRect(Calendar->DBPlanner->FindItem(key)), shown);
    }
    // The file takes the next change again.
    ChooseReminder(5);
    EXPECT_EQ(Row(key, "Color")->AsInteger(), 5);
}

TEST_F(AlarmsFormTest, SelectingAndBrowsingDaysWritesNothing)
{
    const QString first = Add(At(Monday, 9), At(Monday, 10), "First", 4);
    const QString weekly = Add(At(Monday, 15), At(Monday, 16), "", 0, "RRULE:FREQ=WEEKLY");
    // Color 30 lies past the end of the lead-time list.
    const QString foreign = Add(At(Monday, 18), At(Monday, 19), "Index past the list", 30);
    Calendar->DBPlanner->Refresh();
    // Snapshot taken after the rows are added and before any browsing, to compare with at the end.
    const QStringList before = Rows();
    Click(foreign);
    // An index past the list selects nothing in the box (-1) and gives the item no image, while
    // index 4 gives image 1.
    EXPECT_EQ(Calendar->TimeBeforeComboBox->currentIndex(), -1);
    EXPECT_EQ(Calendar->DBPlanner->FindItem(foreign)->ImageIndex, -1);
    EXPECT_EQ(Calendar->DBPlanner->FindItem(first)->ImageIndex, 1);
    Click(first);
    EXPECT_EQ(Calendar->AlarmMemo->toPlainText(), "First");
    Click(weekly);
    EXPECT_TRUE(Calendar->WeeklyRecurrencyRadioButton->isChecked());
    // Next day, next week, next month and back: the day source follows the calendar each time, and
    // the weekly item is found again back on Monday.
    for (const QDate &day : {Monday.addDays(1), Monday.addDays(7), Monday.addMonths(1), Monday}) {
        ShowDay(day);
        EXPECT_EQ(Calendar->DBDaySource->Day(), day);
    }
    EXPECT_NE(Calendar->DBPlanner->FindItem(weekly), nullptr);
    // Leaving the form must not write either; after it the rows still match the snapshot and the
    // table is in Browse.
    Calendar->FormDeactivate(Calendar.get());
    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(DM->PlansTable.State(), db::DataSetState::Browse);
}

TEST_F(AlarmsFormTest, TheMonthArrowsTakeThePlannerToTheSameDayOfTheMonthShown)
{
    // The object names Qt gives the calendar widget's month arrows.
    auto *next = Calendar->MonthCalendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_nextmonth"));
    auto *previous = Calendar->MonthCalendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_prevmonth"));
    ASSERT_TRUE(next && previous);
    // Starting on a 31st shows how a missing day is handled: the next month keeps the 31st, the
    // short month after it takes its last day, the 28th, and going back keeps the 28th instead of
    // returning to the 31st.
    ShowDay(QDate(2026, 12, 31));
    const std::pair<QToolButton *, QDate> steps[] = {
        {next, QDate(2027, 1, 31)},
        {next, QDate(2027, 2, 28)},  // the month's last day where it has no 31st
        {previous, QDate(2027, 1, 28)},
    };
    for (const auto &[arrow, day] : steps) {
        QTest::mouseClick(arrow, Qt::LeftButton);
        EXPECT_EQ(Calendar->MonthCalendar->selectedDate(), day);
        EXPECT_EQ(Calendar->DBDaySource->Day(), day);
        // The planner names its day, whatever month the calendar shows.
        EXPECT_EQ(Calendar->DBPlanner->DayCaption(Calendar->DBDaySource->Day()),
                  QLocale().toString(day, QLocale::LongFormat));
    }
}

TEST_F(AlarmsFormTest, TheSmallestWindowStillShowsAUsablePlanner)
{
    // Asks for a far smaller size than the window allows; the window's own minimum decides the
    // size it takes.
    Calendar->resize(10, 10);
    // Lets the resize and the layout take effect before the geometry is read.
    QCoreApplication::processEvents();
    const QRect planner = Calendar->DBPlanner->geometry();
    EXPECT_TRUE(Calendar->rect().contains(planner));
    // Room for the time bar and a column whose items can be read and clicked.
    EXPECT_GE(Calendar->DBPlanner->viewport()->width(), TDBPlanner::TimeBarWidth + 120);
    EXPECT_GE(Calendar->DBPlanner->viewport()->height(), 4 * TDBPlanner::RowHeight);
}

}  // namespace
