// Ending the program on a file of 100,000 contacts and 10,000 appointments:
// with a reminder on every appointment, whose check stamps the close writes,
// against the same end on the same file with no reminder set, plus the
// stamps written straight through SQLite: the same UPDATE of the same rows
// in one transaction, committed with the same journal and syncs. What is
// left above 1 is the program's own work around the stamps.
#include "Bench.h"
#include "ContactsFile.h"
#include "Program.h"
#include "platform/db/Statement.h"
#include "store/Datamodule.h"
#include "store/Schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QStringList>
#include <memory>

namespace {

constexpr int Appointments = 10000;

// A connection to the file as the program makes one, keyed and opened.
struct OpenFile {
    explicit OpenFile(const QString &path)
    {
        module.DatabaseKey = BenchKey;
        module.Connection.SetConnectionString(DatabaseConnectionString(path));
        module.Connection.Open();
    }
    TDM module;
};

void Change(const QString &path, const std::function<void(db::Connection &)> &change)
{
    OpenFile file(path);
    db::Transaction transaction(file.module.Connection);
    change(file.module.Connection);
    transaction.Commit();
}

qint64 Count(db::Connection &c, const QString &sql)
{
    db::Statement count(c.Handle(), sql);
    return count.Step() ? count.ColumnInt64(0) : -1;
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

// Every appointment with its reminder or with none, and no stamp yet: both
// sides then write the same bytes.
void SetReminders(const QString &path, bool on)
{
    Change(path, [on](db::Connection &c) {
        c.Execute(on ? QStringLiteral("UPDATE Plans SET Color = 1 + ID % 24, Subject = ''")
                     : QStringLiteral("UPDATE Plans SET Color = 0, Subject = ''"));
    });
}

qint64 StampedRows(const QString &path)
{
    OpenFile file(path);
    return Count(file.module.Connection, QStringLiteral("SELECT count(*) FROM Plans WHERE Subject <> ''"));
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

// The stamps alone, through SQLite on a connection that has read the rows
// already, as the program's has by its end.
double BareStampsNs(const QString &path)
{
    OpenFile file(path);
    db::Connection &c = file.module.Connection;
    QStringList ids;
    for (db::Statement rows(c.Handle(), QStringLiteral("SELECT ID, Subject, Color FROM Plans")); rows.Step();)
        ids.append(QString::number(rows.ColumnInt64(0)));
    const QString stamp = QStringLiteral("2026-01-01-00-00-00");
    QElapsedTimer timer;
    timer.start();
    db::Transaction transaction(c);
    c.Execute(QStringLiteral("UPDATE Plans SET Subject = ? WHERE ID IN (%1)").arg(ids.join(u',')), {stamp});
    transaction.Commit();
    return double(timer.nsecsElapsed());
}

double WithReminders(const QString &path)
{
    SetReminders(path, true);
    const double ns = EndNs(path);
    return StampedRows(path) == Appointments ? ns : -1;
}

double WithoutReminders(const QString &path)
{
    SetReminders(path, false);
    const double end = EndNs(path);
    if (StampedRows(path) != 0)
        return -1;
    const double stamps = BareStampsNs(path);
    return StampedRows(path) == Appointments ? end + stamps : -1;
}

double CloseRemindersRatio()
{
    const QString &path = ContactsFile100k();
    Change(path, AddAppointments);
    // The file is shared with other figures: it is left without them.
    const auto remove = qScopeGuard(
        [&path] { Change(path, [](db::Connection &c) { c.Execute(QStringLiteral("DELETE FROM Plans")); }); });
    return PairedRatio([&] { return WithReminders(path); }, [&] { return WithoutReminders(path); },
                       {.Runs = 15, .Warmups = 1});
}

const BenchFigure CloseRemindersFigure("close-reminders-10k", "ratio", 1.5, CloseRemindersRatio);

}  // namespace
