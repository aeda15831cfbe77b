// Opening a database of 100,000 contacts: the time to connect and open the six
// tables against a bare SQLCipher read of every ID, and the memory it holds.
#include "Bench.h"
#include "ContactsFile.h"
#include "store/Datamodule.h"
#include "store/Schema.h"

#include <QElapsedTimer>
#include <malloc.h>
#include <sqlcipher/sqlite3.h>

namespace {

const char *const TableNames[] = {"Items", "Notes", "Contacts", "Alarms", "Links", "Plans"};

void OpenModule(TDM &module, const QString &path)
{
    module.DatabaseKey = BenchKey;
    module.Connection.SetConnectionString(DatabaseConnectionString(path));
    module.Connection.Open();
    for (db::Table *table : module.Tables())
        table->Open();
}

// The floor: the same file keyed and every ID of the six tables read.
qint64 BaselineOpenNs(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    sqlite3 *handle = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &handle, SQLITE_OPEN_READWRITE, nullptr);
    const QByteArray key = BenchKey.toUtf8();
    sqlite3_key(handle, key.constData(), int(key.size()));
    sqlite3_exec(handle, "PRAGMA cipher_page_size = 4096", nullptr, nullptr, nullptr);
    qint64 sum = 0;
    for (const char *table : TableNames) {
        sqlite3_stmt *stmt = nullptr;
        const QByteArray sql = QByteArray("SELECT ID FROM ") + table;
        sqlite3_prepare_v2(handle, sql.constData(), -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            sum += sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
    }
    const qint64 elapsed = timer.nsecsElapsed();
    sqlite3_close(handle);
    return sum > 0 ? elapsed : -1;
}

qint64 ModuleOpenNs(const QString &path)
{
    TDM module;
    QElapsedTimer timer;
    timer.start();
    OpenModule(module, path);
    return timer.nsecsElapsed();
}

double OpenRatio()
{
    const QString &path = ContactsFile100k();
    return PairedRatio([&] { return double(ModuleOpenNs(path)); }, [&] { return double(BaselineOpenNs(path)); });
}

double OpenMemoryOnce(const QString &path)
{
    malloc_trim(0);
    const double before = ResidentMegabytes();
    TDM module;
    OpenModule(module, path);
    module.ContactsTable.Last();  // a current row with its fields read
    module.ContactsTable.FieldByName(QStringLiteral("Photo"))->AsBytes();
    return ResidentMegabytes() - before;
}

double OpenMemory()
{
    const QString &path = ContactsFile100k();
    // Each open's memory is given back before the next: the first open also
    // holds what the process sets up once, a fraction of a megabyte.
    std::vector<double> samples;
    for (int run = 0; run < 5; ++run)
        samples.push_back(OpenMemoryOnce(path));
    return MedianWithSpread(samples);
}

const BenchFigure OpenFigure("db-open-100k", "ratio", 3, OpenRatio);
const BenchFigure MemoryFigure("db-open-memory-100k", "MB", 40, OpenMemory);

}  // namespace
