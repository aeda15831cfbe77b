// Searching 100,000 contacts, each with a formatted note, for a word every
// contact holds: the search's scan, notes read as the window reads them,
// results and all, against one SQLite LIKE scan of the same columns.
#include "Bench.h"
#include "ContactsFile.h"
#include "platform/db/Connection.h"
#include "platform/db/Statement.h"
#include "store/Schema.h"
#include "store/Search.h"
#include "tools/Search.h"

#include <QElapsedTimer>

namespace {

const QString CommonWord = QStringLiteral("example");  // in every contact's e-mail address

// The floor: the rows of the four tables that hold the word in a searched
// column, as the engine finds them.
qint64 LikeScanNs(db::Connection &connection, int64_t &rowsFound)
{
    QElapsedTimer timer;
    timer.start();
    rowsFound = 0;
    for (int32_t table : {stItems, stNotes, stContacts, stLinks}) {
        QStringList tests;
        for (const QString &column : SearchColumns(table))
            tests.append(QStringLiteral("\"%1\" LIKE ?1").arg(column));
        static const char *const names[] = {"Items", "Notes", "Contacts", "Alarms", "Links"};
        db::Statement query(connection.Handle(),
                            QStringLiteral("SELECT ID FROM %1 WHERE %2")
                                .arg(QLatin1String(names[table]), tests.join(QStringLiteral(" OR "))));
        query.Bind(1, QStringLiteral("%") + CommonWord + QStringLiteral("%"));
        while (query.Step())
            ++rowsFound;
    }
    return timer.nsecsElapsed();
}

qint64 SearchNs(db::Connection &connection, int64_t &hits)
{
    QElapsedTimer timer;
    timer.start();
    hits = 0;
    TSearchScan scan;
    scan.Text = CommonWord;
    scan.NoteText = NotePlainText;
    scan.Found = [&hits](const TSearchHit &) { ++hits; };
    SearchDatabase(connection, scan);
    return timer.nsecsElapsed();
}

double SearchRatio()
{
    db::Connection connection;
    connection.SetConnectionString(DatabaseConnectionString(ContactsWithNotesFile100k()));
    connection.SetKey(BenchKey);
    connection.Open();
    int64_t rows = 0, hits = 0;
    LikeScanNs(connection, rows);  // warms the file cache for both
    std::vector<double> baseline, search;
    for (int run = 0; run < 5; ++run) {
        baseline.push_back(double(LikeScanNs(connection, rows)));
        search.push_back(double(SearchNs(connection, hits)));
    }
    if (hits < rows || rows < 100000)
        qFatal("search-100k: %lld hits for %lld matching rows", qlonglong(hits), qlonglong(rows));
    if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
        qInfo("search-100k: search %.1f ms (%lld hits), LIKE scan %.1f ms (%lld rows)", Median(search) / 1e6,
              qlonglong(hits), Median(baseline) / 1e6, qlonglong(rows));
    return Median(search) / Median(baseline);
}

const BenchFigure searchFigure("search-100k", "ratio", 2, SearchRatio);

}  // namespace
