// One reminder-timer tick over 10,000 appointments, a tenth of them
// recurring, against one plain pass over the same reminder list: the tick
// of every minute, after the first tick of the open has looked at each entry.
#include "Bench.h"
#include "platform/core/DateTime.h"
#include "store/Reminders.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

namespace {

void FillAppointments(SGLList<TAlarmInfo> &list, TDateTime now)
{
    QRandomGenerator random(11);
    for (int32_t id = 1; id <= 10000; ++id) {
        TAlarmInfo info;
        info.ID = id;
        info.RemindIndex = int32_t(random.bounded(LeadTimeIndexCount));
        info.Lead = StandardLeadTimes[info.RemindIndex] / 86400.0;
        info.StartTime = now + random.bounded(400.0) - 200;
        info.EndTime = info.StartTime + 1.0 / 24;
        info.MinTime = info.StartTime;
        const bool recurring = id % 10 == 0;
        info.Recurrence = recurring ? uint8_t(2 + random.bounded(4)) : 0;
        info.MaxTime = recurring ? 0 : info.EndTime;
        info.LastCheck = now - 1;
        list.Add(info);
    }
}

double TickRatio()
{
    const TDateTime now = DateTime::Now();
    SGLList<TAlarmInfo> list;
    FillAppointments(list, now);
    TakeDueReminders(list, now, std::nullopt);  // what is due at the start is shown once
    std::vector<double> ratios;
    for (int run = 0; run < 31; ++run) {
        QElapsedTimer timer;
        timer.start();
        double sum = 0;
        for (uint32_t i = 0; i < list.Count(); ++i)
            sum += list.Get(i).StartTime;
        const qint64 pass = timer.nsecsElapsed();
        timer.restart();
        const size_t due = TakeDueReminders(list, now + run / 1440.0, now + (run - 1) / 1440.0).size();
        const qint64 tick = timer.nsecsElapsed();
        if (sum == 0 && due == 0)
            throw BenchFailure("the pass and the tick both found nothing");
        ratios.push_back(double(tick) / double(std::max<qint64>(pass, 1)));
    }
    return MedianWithSpread(ratios);
}

const BenchFigure Tick("timer-tick-10k", "ratio", 3, TickRatio);

}  // namespace
