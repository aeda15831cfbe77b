// Showing another day in the calendar window with 10,000 appointments in the
// file, a tenth of them recurring: one day change, painted, against plain Qt
// widgets showing the same day's appointments read from the same file.
#include "Bench.h"
#include "ContactsFile.h"
#include "editors/Alarms.h"
#include "platform/core/DateTime.h"
#include "platform/db/Connection.h"
#include "platform/db/Statement.h"
#include "platform/planner/DaySource.h"
#include "store/Datamodule.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QRandomGenerator>
#include <QTableWidget>
#include <QTemporaryDir>
#include <cmath>

namespace {

const QDate Middle(2026, 6, 15);

void Generate(db::Connection &c)
{
    db::Statement plan(c.Handle(), QStringLiteral("INSERT INTO Plans(ID, [Key], StartTime, EndTime, Notes, Color, "
                                                  "Caption, Recurrency, MinTime, MaxTime) "
                                                  "VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?, ?)"));
    const QString rules[] = {QStringLiteral("RRULE:FREQ=DAILY"), QStringLiteral("RRULE:FREQ=WEEKLY"),
                             QStringLiteral("RRULE:FREQ=MONTHLY"), QStringLiteral("RRULE:FREQ=YEARLY")};
    QRandomGenerator random(7);
    const double middle = DateTime::FromDate(Middle);
    for (int i = 1; i <= 10000; ++i) {
        const double start = middle + random.bounded(730) - 365 + (16 + random.bounded(24)) / 48.0;
        const double end = start + (1 + random.bounded(4)) / 48.0;
        const QString rule = i % 10 == 0 ? rules[random.bounded(4)] : QString();
        plan.Execute({i, TDBDaySource::NewKey(), start, end, QStringLiteral("Appointment %1").arg(i),
                      int(random.bounded(25)), rule, start, end});
    }
}

// The floor of showing a day: a plain month calendar beside a plain table of
// half-hours, the day's appointments read from the file in one pass and
// written into the table, and both painted.
class PlainDay {
public:
    explicit PlainDay(QSize size)
    {
        auto *layout = new QHBoxLayout(&Window);
        layout->addWidget(&Calendar);
        layout->addWidget(&Table);
        Table.setRowCount(48);
        Table.setColumnCount(1);
        Window.resize(size);
        Window.show();
    }

    double ShowNs(const QDate &day)
    {
        return TimedNs("plain day", [&] {
            Calendar.setSelectedDate(day);
            const double first = DateTime::FromDate(day);
            Table.clearContents();
            db::Statement rows(DM->Connection.Handle(),
                               QStringLiteral("SELECT StartTime, Notes, Recurrency, MinTime, MaxTime FROM Plans"));
            int shown = 0;
            while (rows.Step()) {
                const double start = rows.Column(0).toDouble();
                const bool recurring = !rows.ColumnText(2).isEmpty();
                const bool onDay = recurring
                                       ? rows.Column(3).toDouble() < first + 1 && rows.Column(4).toDouble() >= first
                                       : start >= first && start < first + 1;
                if (!onDay)
                    continue;
                const int row = std::clamp(int((start - std::floor(start)) * 48), 0, 47);
                Table.setItem(row, 0, new QTableWidgetItem(rows.ColumnText(1)));
                ++shown;
            }
            QCoreApplication::processEvents();
            return !Window.grab().isNull() && shown > 0;
        });
    }

private:
    QWidget Window;
    QCalendarWidget Calendar;
    QTableWidget Table;
};

// Choosing another day in the calendar window, with the day painted.
double DayChangeRatio()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plans.mdb"));
    FillNewFile(path, Generate);
    const SharedModuleOn module(path);
    DM->PlansTable.Open();
    double ratio = 0;
    {
        TAlarmsForm calendar;
        calendar.show();
        PlainDay plain(calendar.size());
        // Both sides are called in pairs, so each shows the same days.
        int programDay = 0, plainDay = 0;
        const auto change = [&] {
            const QDate day = Middle.addDays(++programDay);
            return TimedNs("day change", [&] {
                calendar.MonthCalendar->setSelectedDate(day);
                QCoreApplication::processEvents();
                return !calendar.grab().isNull() && calendar.MonthCalendar->selectedDate() == day;
            });
        };
        ratio =
            PairedRatio(change, [&] { return plain.ShowNs(Middle.addDays(++plainDay)); }, {.Runs = 21, .Warmups = 2});
    }
    DM->PlansTable.Close();
    return ratio;
}

const BenchFigure Day("calendar-day-10k", "ratio", 3, DayChangeRatio);

}  // namespace
