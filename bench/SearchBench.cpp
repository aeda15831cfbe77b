// Searching 100,000 contacts, each with a formatted note, for a word that
// half of the notes hold: the search a user with 50,000 hits waits for, its
// scan, every note that may hold the word read as the window reads it, and
// the hits. Against its floor: one SQLite LIKE scan of the same columns, with
// each note found that way turned into the text a reader sees by Qt's own
// HTML reader, as no search can tell a word from markup without it.
#include "Bench.h"
#include "ContactsFile.h"
#include "platform/db/Connection.h"
#include "platform/db/Statement.h"
#include "store/Schema.h"
#include "store/Search.h"
#include "tools/Search.h"

#include <QTextDocument>

namespace {

const QString NoteWord = QStringLiteral("Tuesday");  // in every second contact's note
constexpr int64_t NotesHoldingIt = 50000;

bool HoldsNotes(int32_t table)
{
    return table == stNotes || table == stContacts;
}

double LikeScanNs(db::Connection &connection, int64_t &rowsFound)
{
    rowsFound = 0;
    return TimedNs("LIKE scan", [&] {
        for (int32_t table : {stItems, stNotes, stContacts, stLinks}) {
            QStringList tests;
            for (const QString &column : SearchColumns(table))
                tests.append(QStringLiteral("\"%1\" LIKE ?1").arg(column));
            static const char *const names[] = {"Items", "Notes", "Contacts", "Alarms", "Links"};
            db::Statement query(connection.Handle(),
                                QStringLiteral("SELECT ID, %1 FROM %2 WHERE %3")
                                    .arg(HoldsNotes(table) ? QStringLiteral("Memo") : QStringLiteral("NULL"),
                                         QLatin1String(names[table]), tests.join(QStringLiteral(" OR "))));
            query.Bind(1, QStringLiteral("%") + NoteWord + QStringLiteral("%"));
            while (query.Step()) {
                const QByteArrayView note = query.ColumnBytes(1);
                if (note.isEmpty()) {
                    ++rowsFound;
                    continue;
                }
                QTextDocument document;
                document.setHtml(QString::fromUtf8(note));
                rowsFound += document.toPlainText().contains(NoteWord, Qt::CaseInsensitive);
            }
        }
        return rowsFound >= NotesHoldingIt;
    });
}

double SearchNs(db::Connection &connection, int64_t &hits)
{
    hits = 0;
    return TimedNs("search", [&] {
        TSearchScan scan;
        scan.Text = NoteWord;
        scan.NoteText = NotePlainText;
        scan.Found = [&hits](const TSearchHit &) { ++hits; };
        return SearchDatabase(connection, scan) && hits >= NotesHoldingIt;
    });
}

double SearchRatio()
{
    db::Connection connection;
    connection.SetConnectionString(DatabaseConnectionString(ContactsWithNotesFile100k()));
    connection.SetKey(BenchKey);
    connection.Open();
    int64_t rows = 0, hits = 0;
    const double ratio = PairedRatio([&] { return SearchNs(connection, hits); },
                                     [&] { return LikeScanNs(connection, rows); }, {.Runs = 5, .Warmups = 1});
    // Every row the floor finds is a hit of the search, and no more.
    if (hits != rows)
        throw BenchFailure(QStringLiteral("%1 hits for %2 matching rows").arg(hits).arg(rows).toStdString());
    return ratio;
}

const BenchFigure searchFigure("search-100k", "ratio", 2, SearchRatio);

}  // namespace
