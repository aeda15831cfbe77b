#pragma once

// Finding a text in the open database: the columns searched, the matcher and
// the scan. The search window shows what the scan finds.
#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <vector>

namespace db {
class Connection;
}

// The searchable tables, numbered as the item kinds of their rows are.
enum TSearchTable : int32_t { stItems = 0, stNotes = 1, stContacts = 2, stAlarms = 3, stLinks = 4 };
constexpr int32_t SearchTableCount = 5;

// One match inside a column's text, in characters from its start.
struct TSelection {
    int32_t Start = 0;
    int32_t Length = 0;
};

// Every non-overlapping occurrence of searchText in text, left to right,
// ignoring case in every script (Qt's case folding), with the German sharp s
// matching "ss" and the Turkish dotted and dotless i matching "i"; a match
// covers whole letters of the text, and so may be longer or shorter than
// searchText. An empty searchText matches nothing.
std::vector<TSelection> FindMatches(QStringView text, QStringView searchText);

// The columns searched in a table, in the order they are searched; a result
// names its column by its index here. The Alarms table has none.
const QStringList &SearchColumns(int32_t table);

// One column of one row that holds the text.
struct TSearchHit {
    int32_t OwnerID = 0;  // the item the row belongs to; for Items, the row itself
    int32_t ID = 0;       // the row in its own table
    int32_t Kind = 0;     // Items: the row's Mode & 0xFFF; other tables: the table number
    int32_t Table = 0;
    int32_t Field = 0;  // index in SearchColumns(Table)
    std::vector<TSelection> Selections;
    QString Title;          // the owning item's title
    int32_t OwnerMode = 0;  // and its Mode, which chooses the image
};

struct TSearchScan {
    QString Text;
    // The text a reader sees in a stored note (Notes.Memo and the contact's
    // Memo hold rich text): notes are matched on it, never on their markup.
    // Without it, notes are not searched.
    std::function<QString(const QByteArray &)> NoteText;
    // Each hit as soon as it is found, in table, row and column order.
    std::function<void(const TSearchHit &)> Found;
    // After each row, with the number of rows done so far.
    std::function<void(int64_t rowsDone)> RowDone;
    // Asked after each row: true ends the scan there.
    std::function<bool()> Stopped;
    // Items a folder's password keeps shut (ShutItems): only their titles
    // are searched, nothing that belongs to them.
    QSet<int32_t> Shut;
};

// The rows a search goes through: those of Items, Notes, Contacts and Links.
int64_t SearchRowCount(db::Connection &connection);

// Scans Items, Notes, Contacts and Links in this order, each by ID, reading
// the rows through statements of its own: the data module's tables do not
// move. Rows whose owning item is gone are passed over, as they cannot be
// opened. Answers false when Stopped ended the scan before its end.
bool SearchDatabase(db::Connection &connection, const TSearchScan &scan);

// Whether a note stored as noteBytes can hold searchText in the text a
// reader sees, judged on the stored bytes without building the document:
// false only when it cannot.
bool NoteMayHold(QByteArrayView noteBytes, QStringView searchText);
