// Showing another day in the calendar window with 10,000 appointments in the
// file, a tenth of them recurring: the median time of one day change, in ms.
#include "Bench.h"
#include "ContactsFile.h"
#include "editors/Alarms.h"
#include "platform/core/DateTime.h"
#include "platform/db/Statement.h"
#include "platform/planner/DaySource.h"
#include "store/Datamodule.h"

#include <QCalendarWidget>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>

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

double DayChangeMs()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plans.mdb"));
    FillNewFile(path, Generate);
    const SharedModuleOn module(path);
    DM->PlansTable.Open();
    std::vector<double> times;
    {
        TAlarmsForm calendar;
        calendar.show();
        for (int day = 1; day <= 21; ++day) {
            QElapsedTimer timer;
            timer.start();
            calendar.MonthCalendar->setSelectedDate(Middle.addDays(day));
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }
    DM->PlansTable.Close();
    return Median(times);
}

const BenchFigure Day("calendar-day-10k", "ms", 30, DayChangeMs);

}  // namespace
