// The calendar window with real focus: the in-place editor and the moves by
// mouse and key, as a user meets them on a desktop.
#include "desktop/DesktopFixture.h"

#include "editors/Alarms.h"
#include "platform/core/DateTime.h"
#include "platform/planner/DaySource.h"
#include "platform/planner/Planner.h"
#include "store/Datamodule.h"

#include <QCalendarWidget>
#include <QPlainTextEdit>

namespace {

// Builds a TDateTime through a QDateTime made from the day and a wall-clock time, so that At(day,
// 23, 30) is 23:30 on that day; the minute defaults to zero.
TDateTime At(const QDate &day, int hour, int minute = 0)
{
    return DateTime::FromDateTime(QDateTime(day, QTime(hour, minute)));
}

// Renders a moment in Qt's ISO form so that the stored times compare as strings and a failure
// prints both values readably.
std::string Iso(const QDateTime &moment)
{
    return moment.toString(Qt::ISODate).toStdString();
}

class CalendarDesktopTest : public DesktopTest {
protected:
    // The base SetUp runs first; a skipped test stops there without opening any window. Otherwise
    // the main form is started with an empty list and the calendar form is created, ready for
    // ShowCalendarOn.
    void SetUp() override
    {
        DesktopTest::SetUp();
        if (IsSkipped())
            return;
        StartWith({});
        Calendar = std::make_unique<TAlarmsForm>();
    }

    void TearDown() override
    {
        // Only under the xcb platform plugin does this override destroy both windows, the calendar
        // before the main form, and it does so before the base TearDown runs.
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            Calendar.reset();
            Form.reset();
        }
        DesktopTest::TearDown();
    }

    // A row as the calendar's insert writes it, then its text and rule.
    QString Add(TDateTime start, TDateTime end, const QString &notes, const QString &recurrency = QString())
    {
        // AppendRow inserts the row as the calendar does and returns its key. The row is then
        // found again by that key, and its notes and rule are set in a single Edit/Post. Because a
        // failed Locate is only an EXPECT, the test carries on past it.
        const QString key = Calendar->DBDaySource->AppendRow(start, end);
        db::Table &plans = DM->PlansTable;
        EXPECT_TRUE(plans.Locate("Key", key));
        plans.Edit();
        plans.FieldByName("Notes")->SetAsString(notes);
        plans.FieldByName("Recurrency")->SetAsString(recurrency);
        plans.Post();
        return key;
    }

    std::vector<std::string> Keys()
    {
        // Walks PlansTable from First to Eof and collects the keys in table order. This leaves the
        // table's cursor past the last row, so a later read must Locate its row first.
        std::vector<std::string> keys;
        db::Table &plans = DM->PlansTable;
        for (plans.First(); !plans.Eof(); plans.Next())
            keys.push_back(plans.FieldByName("Key")->AsString().toStdString());
        return keys;
    }

    std::string Stored(const QString &key, const char *field)
    {
        // If the key is not found, the failure is recorded and the field is read from whatever row
        // is current.
        EXPECT_TRUE(DM->PlansTable.Locate("Key", key));
        return Iso(DateTime::ToDateTime(DM->PlansTable.FieldByName(field)->AsDateTime()));
    }

    // The calendar on the screen, active, on day.
    void ShowCalendarOn(const QDate &day)
    {
        // The date is selected before the window is shown, so the planner opens on that day.
        Calendar->MonthCalendar->setSelectedDate(day);
        Calendar->show();
        Calendar->raise();
        Calendar->activateWindow();
        // An ASSERT inside this void helper ends only the helper; the calling test goes on unless
        // it checks for fatal failures.
        ASSERT_TRUE(QTest::qWaitForWindowActive(Calendar.get(), 5000));
        // Key clicks sent by the tests go to the planner, so it must hold the focus before they
        // start.
        Planner()->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([this] { return Planner()->hasFocus(); }, 3000));
    }

    TDBPlanner *Planner() { return Calendar->DBPlanner; }
    QWidget *View() { return Planner()->viewport(); }

    std::unique_ptr<TAlarmsForm> Calendar;
    // Taken once when the fixture is built, so every step of a test uses the same day.
    const QDate Today = QDate::currentDate();
};

// Four ways of leaving the in-place editor; each is run in turn by the loop below.
enum class CloseBy { CtrlEnter, Escape, ClickOnTheSideControls, AnotherWindow };

TEST_F(CalendarDesktopTest, ClosingTheInPlaceEditorLeavesTheEditedAppointmentSelected)
{
    const QString weekly = Add(At(Today, 9), At(Today, 10), "Weekly review", "RRULE:FREQ=WEEKLY");
    const QString daily = Add(At(Today, 14), At(Today, 15), "Daily walk", "RRULE:FREQ=DAILY");
    ShowCalendarOn(Today);
    // The rows are half an hour each (row 22 is 11:00, as below), so row 16 puts 08:00 at the top
    // of the view.
    Planner()->SetTopRow(16);
    // Each round must leave exactly the two series in the table, so that the next round starts
    // from the same state.
    for (CloseBy way : {CloseBy::CtrlEnter, CloseBy::Escape, CloseBy::ClickOnTheSideControls, CloseBy::AnotherWindow}) {
        SCOPED_TRACE(int(way));
        // The calendar is shown again in every round because the AnotherWindow case leaves the
        // main form active.
        ShowCalendarOn(Today);
        Planner()->SelectCells(0, 22, 24);  // 11:00 to 12:00, between the two series
        QTest::keyClick(Planner(), Qt::Key_Insert);
        ASSERT_TRUE(Planner()->IsEditing());
        // The key is read while the editor is still open, since it is the new row that Insert has
        // just selected.
        const QString added = Planner()->SelectedItem()->Key;
        // The typing must wait until the editor holds the focus; keys sent before then would reach
        // the planner instead.
        ASSERT_TRUE(QTest::qWaitFor([this] { return Planner()->InplaceEditor()->hasFocus(); }, 3000));
        QTest::keyClicks(Planner()->InplaceEditor(), QStringLiteral("Repro"));
        switch (way) {
        case CloseBy::CtrlEnter:
            QTest::keyClick(Planner()->InplaceEditor(), Qt::Key_Return, Qt::ControlModifier);
            break;
        case CloseBy::Escape:
            QTest::keyClick(Planner()->InplaceEditor(), Qt::Key_Escape);
            break;
        case CloseBy::ClickOnTheSideControls:
            QTest::mouseClick(Calendar->AlarmMemo->viewport(), Qt::LeftButton);
            break;
        case CloseBy::AnotherWindow:
            Form->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get(), 5000));
            break;
        }
        // Closing by another window ends the editing only once focus has moved, so the test waits
        // for it rather than checking at once.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !Planner()->IsEditing(); }, 3000));
        ASSERT_TRUE(Planner()->SelectedItem());
        EXPECT_EQ(Planner()->SelectedItem()->Key.toStdString(), added.toStdString());
        // The selection must survive the calendar being activated again, not only the closing of
        // the editor.
        ShowCalendarOn(Today);
        ASSERT_TRUE(Planner()->SelectedItem());
        EXPECT_EQ(Planner()->SelectedItem()->Key.toStdString(), added.toStdString());
        // Del removes the new appointment and only that one.
        QTest::keyClick(Planner(), Qt::Key_Delete);
        // The keys are compared in table order: the weekly series, then the daily one, and nothing
        // else.
        EXPECT_EQ(Keys(), std::vector<std::string>({weekly.toStdString(), daily.toStdString()}));
    }
    // After all four rounds the daily series still ends at 15:00, so neither the inserts nor the
    // deletes changed it.
    EXPECT_EQ(Stored(daily, "EndTime"), Iso(QDateTime(Today, QTime(15, 0))));
}

TEST_F(CalendarDesktopTest, MovesAndSizesByMouseAndKeyStayWithinTheDayShown)
{
    // Two days ahead, so the day shown is not today.
    const QDate day = Today.addDays(2);
    const QString late = Add(At(day, 23), At(day, 23, 30), "Late call");
    const QString early = Add(At(day, 1), At(day, 2), "Early call");
    ShowCalendarOn(day);

    // Keys: Ctrl+Down past midnight, Ctrl+Up before it, Ctrl+Shift+Down past it.
    Planner()->SetTopRow(40);
    // With top row 40 (20:00), the 23:00 item is in view.
    ASSERT_TRUE(Planner()->SelectItemByKey(late));
    // Three half-hour moves of 23:00–23:30: the first gives 23:30–00:00, and the other two are
    // held at the end of the day.
    for (int press = 0; press < 3; ++press)
        QTest::keyClick(Planner(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(Stored(late, "StartTime"), Iso(QDateTime(day, QTime(23, 30))));
    EXPECT_EQ(Stored(late, "EndTime"), Iso(QDateTime(day.addDays(1), QTime(0, 0))));
    // Ctrl+Shift+Down would lengthen the item past midnight; the end stays at 00:00.
    QTest::keyClick(Planner(), Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Stored(late, "EndTime"), Iso(QDateTime(day.addDays(1), QTime(0, 0))));
    Planner()->SetTopRow(0);
    ASSERT_TRUE(Planner()->SelectItemByKey(early));
    // Four moves up from 01:00–02:00: two of them reach 00:00–01:00, and the other two leave it
    // there with its hour kept.
    for (int press = 0; press < 4; ++press)
        QTest::keyClick(Planner(), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(Stored(early, "StartTime"), Iso(QDateTime(day, QTime(0, 0))));
    EXPECT_EQ(Stored(early, "EndTime"), Iso(QDateTime(day, QTime(1, 0))));

    // Mouse: dragged far above the top of the planner, it stops at midnight.
    Planner()->SetTopRow(0);
    // Picks a point just below the centre of the item.
    const QPoint from = Planner()->ItemRect(Planner()->FindItem(early)).center() + QPoint(0, 2);
    QTest::mousePress(View(), Qt::LeftButton, {}, from);
    // A short move away from the press is made first, then the far move.
    QTest::mouseMove(View(), from + QPoint(0, 10));
    QTest::mouseMove(View(), from + QPoint(0, -400));
    QTest::mouseRelease(View(), Qt::LeftButton, {}, from + QPoint(0, -400));
    EXPECT_EQ(Stored(early, "StartTime"), Iso(QDateTime(day, QTime(0, 0))));
    // And far below the bottom, at the end of the day.
    Planner()->SetTopRow(40);
    const QPoint lateFrom = Planner()->ItemRect(Planner()->FindItem(late)).center();
    QTest::mousePress(View(), Qt::LeftButton, {}, lateFrom);
    QTest::mouseMove(View(), lateFrom + QPoint(0, -10));
    QTest::mouseMove(View(), lateFrom + QPoint(0, 2000));
    QTest::mouseRelease(View(), Qt::LeftButton, {}, lateFrom + QPoint(0, 2000));
    EXPECT_EQ(Stored(late, "StartTime"), Iso(QDateTime(day, QTime(23, 30))));
    EXPECT_EQ(Stored(late, "EndTime"), Iso(QDateTime(day.addDays(1), QTime(0, 0))));
    // Both items are still shown in the planner after the drags.
    ASSERT_TRUE(Planner()->FindItem(late));
    ASSERT_TRUE(Planner()->FindItem(early));
}

}  // namespace
