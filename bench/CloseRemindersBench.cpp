// Ending the program on a file of 100,000 contacts and 10,000 appointments:
// with a reminder on every appointment, whose check stamps the close writes,
// against the same end on the same file with no reminder set.
#include "Bench.h"
#include "ContactsFile.h"
#include "Program.h"
#include "platform/db/Statement.h"
#include "store/Datamodule.h"
#include "store/Schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <algorithm>
#include <memory>

namespace {

constexpr int Runs = 11;
constexpr int Appointments = 10000;

void Change(const QString &path, const std::function<void(db::Connection &)> &change)
{
    TDM module;
    module.DatabaseKey = BenchKey;
    module.Connection.SetConnectionString(DatabaseConnectionString(path));
    module.Connection.Open();
    db::Transaction transaction(module.Connection);
    change(module.Connection);
    transaction.Commit();
}

// A year of appointments, each with a lead time of its own.
void AddAppointments(db::Connection &c)
{
    db::Statement plan(c.Handle(), QStringLiteral("INSERT INTO Plans (Key, StartTime, EndTime, MinTime, MaxTime, "
                                                  "Notes, Subject, Color) VALUES (?, ?, ?, ?, ?, ?, '', ?)"));
    for (int i = 0; i < Appointments; ++i) {
        const double start = 46000.0 + i * 0.0365;
        plan.Execute({QStringLiteral("{0C0A0B0D-0000-4000-8000-%1}").arg(i, 12, 10, QLatin1Char('0')), start,
                      start + 1.0 / 24, start, start + 1.0 / 24, QStringLiteral("Meeting %1").arg(i), 1 + i % 24});
    }
}

// The end of a session on the file: the main window closed as Exit does,
// and the windows let go.
double EndNs(const QString &path)
{
    auto program = std::make_unique<Program>();
    program->Open(path);
    QCoreApplication::processEvents();
    program->Form->repaint();
    QElapsedTimer timer;
    timer.start();
    program->Form->ExitActionExecute(nullptr);
    program.reset();
    return double(timer.nsecsElapsed());
}

double CloseRemindersRatio()
{
    const QString &path = ContactsFile100k();
    Change(path, AddAppointments);
    // The file is shared with other figures: it is left without them.
    const auto remove = qScopeGuard(
        [&path] { Change(path, [](db::Connection &c) { c.Execute(QStringLiteral("DELETE FROM Plans")); }); });
    EndNs(path);  // warms the file cache for both
    std::vector<double> with, without, ratios;
    for (int run = 0; run < Runs; ++run) {
        Change(path, [](db::Connection &c) { c.Execute(QStringLiteral("UPDATE Plans SET Color = 1 + ID % 24")); });
        with.push_back(EndNs(path));
        Change(path, [](db::Connection &c) { c.Execute(QStringLiteral("UPDATE Plans SET Color = 0")); });
        without.push_back(EndNs(path));
        ratios.push_back(with.back() / without.back());
    }
    const auto [least, most] = std::minmax_element(ratios.begin(), ratios.end());
    qInfo("close-reminders-10k: with reminders %.1f ms, without %.1f ms, ratio from %.2f to %.2f", Median(with) / 1e6,
          Median(without) / 1e6, *least, *most);
    return Median(with) / Median(without);
}

const BenchFigure CloseRemindersFigure("close-reminders-10k", "ratio", 1.5, CloseRemindersRatio);

}  // namespace
