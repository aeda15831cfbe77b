// Starting on a database of 100,000 contacts and closing it again: the
// program's work against bare SQLCipher reads of the same file.
#include "Bench.h"
#include "ContactsFile.h"
#include "Program.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTreeWidgetItem>
#include <optional>
#include <sqlcipher/sqlite3.h>

namespace {

sqlite3 *OpenBare(const QString &path)
{
    sqlite3 *handle = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &handle, SQLITE_OPEN_READWRITE, nullptr);
    const QByteArray key = BenchKey.toUtf8();
    sqlite3_key(handle, key.constData(), int(key.size()));
    sqlite3_exec(handle, "PRAGMA cipher_page_size = 4096", nullptr, nullptr, nullptr);
    return handle;
}

// Steps through a statement reading every column of every row.
qint64 ReadAll(sqlite3 *handle, const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(handle, sql, -1, &stmt, nullptr);
    qint64 sum = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        for (int column = 0; column < sqlite3_column_count(stmt); ++column)
            sum += sqlite3_column_type(stmt, column) == SQLITE_TEXT ? sqlite3_column_bytes(stmt, column)
                                                                    : sqlite3_column_int64(stmt, column);
    sqlite3_finalize(stmt);
    return sum;
}

// The floor of a start: the six tables' IDs read, and every Items row.
double BaselineStartNs(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    sqlite3 *handle = OpenBare(path);
    qint64 sum = 0;
    for (const char *sql : {"SELECT ID FROM Items", "SELECT ID FROM Notes", "SELECT ID FROM Contacts",
                            "SELECT ID FROM Alarms", "SELECT ID FROM Links", "SELECT ID FROM Plans",
                            "SELECT ID, OwnerID, LinkID, State, Flags, Mode, Title, Password FROM Items"})
        sum += ReadAll(handle, sql);
    const double elapsed = double(timer.nsecsElapsed());
    sqlite3_close(handle);
    return sum > 0 ? elapsed : -1;
}

// The floor of a close: every Items ID read.
double BaselineCloseNs(const QString &path)
{
    sqlite3 *handle = OpenBare(path);
    ReadAll(handle, "SELECT count(*) FROM sqlite_master");  // keyed and opened before the clock starts
    QElapsedTimer timer;
    timer.start();
    const qint64 sum = ReadAll(handle, "SELECT ID FROM Items");
    const double elapsed = double(timer.nsecsElapsed());
    sqlite3_close(handle);
    return sum > 0 ? elapsed : -1;
}

void Show(Program &program)
{
    QCoreApplication::processEvents();
    program.Form->repaint();
}

// From nothing to the main window showing the file's tree with the root's
// folder list.
double StartNs(const QString &path)
{
    std::optional<Program> program;  // closed after the clock stops
    return TimedNs("start", [&] {
        program.emplace();
        program->Open(path);
        Show(*program);
        return program->Form->Session.RootInfo.Node && program->Form->Session.RootInfo.Node->childCount() > 0;
    });
}

double StartRatio()
{
    const QString &path = ContactsFile100k();
    return PairedRatio([&] { return StartNs(path); }, [&] { return BaselineStartNs(path); }, {.Runs = 7});
}

// Closing the file with nothing changed since it was opened: the tree state
// is compared and the tree let go.
double CloseRatio()
{
    const QString &path = ContactsFile100k();
    Program program;
    program.Open(path);
    program.Form->CloseDatabase();  // whatever a generated file needs written is written once
    const auto close = [&] {
        program.Open(path);
        Show(program);
        return TimedNs("close", [&] {
            program.Form->CloseDatabase();
            return true;
        });
    };
    return PairedRatio(close, [&] { return BaselineCloseNs(path); }, {.Runs = 7});
}

const BenchFigure StartFigure("start-100k", "ratio", 2, StartRatio);
const BenchFigure CloseFigure("close-100k", "ratio", 3, CloseRatio);

}  // namespace
