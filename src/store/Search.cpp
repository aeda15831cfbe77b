#include "store/Search.h"

#include "platform/db/Connection.h"
#include "platform/db/Statement.h"

#include <array>

namespace {

constexpr char16_t FoldLetter(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c;
}

constexpr char FoldByte(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - ('a' - 'A')) : c;
}

QString Folded(QStringView text)
{
    QString folded(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        folded[i] = QChar(FoldLetter(text[i].unicode()));
    return folded;
}

// Whether the stored UTF-8 bytes hold the folded UTF-8 needle, folding a to
// z as FindMatches does. UTF-8 keeps every byte of a letter outside a to z
// away from them, so this agrees with FindMatches on the decoded text, and
// it lets the scan pass over the many columns that do not match without
// decoding them.
bool HoldsFolded(QByteArrayView bytes, QByteArrayView needle)
{
    const qsizetype length = needle.size();
    if (length == 0 || bytes.size() < length)
        return false;
    const char *text = bytes.data();
    const char first = needle[0];
    for (qsizetype i = 0, last = bytes.size() - length; i <= last; ++i) {
        if (FoldByte(text[i]) != first)
            continue;
        qsizetype j = 1;
        while (j < length && FoldByte(text[i + j]) == needle[j])
            ++j;
        if (j == length)
            return true;
    }
    return false;
}

// The columns of each table, and which of them hold rich text.
struct TSearchTableInfo {
    const char *Name;
    QStringList Columns;
    int32_t RichColumn = -1;
};

const std::array<TSearchTableInfo, SearchTableCount> &TablesInfo()
{
    static const std::array<TSearchTableInfo, SearchTableCount> tables{{
        {"Items", {QStringLiteral("Title"), QStringLiteral("Comment")}},
        {"Notes", {QStringLiteral("Memo")}, 0},
        {"Contacts",
         {QStringLiteral("FirstName"),       QStringLiteral("MiddleName"),     QStringLiteral("LastName"),
          QStringLiteral("PersonalAddress"), QStringLiteral("PersonalPhone"),  QStringLiteral("PersonalWeb"),
          QStringLiteral("PersonalEmail"),   QStringLiteral("PersonalICQ"),    QStringLiteral("Company"),
          QStringLiteral("Department"),      QStringLiteral("Position"),       QStringLiteral("BusinessAddress"),
          QStringLiteral("BusinessPhone"),   QStringLiteral("BusinessWeb"),    QStringLiteral("BusinessEmail"),
          QStringLiteral("BusinessFax"),     QStringLiteral("Memo"),           QStringLiteral("Nickname"),
          QStringLiteral("PersonalMobile"),  QStringLiteral("BusinessMobile"), QStringLiteral("Personal01"),
          QStringLiteral("Personal02"),      QStringLiteral("Business01"),     QStringLiteral("Business02"),
          QStringLiteral("PersonalMemo"),    QStringLiteral("BusinessMemo"),   QStringLiteral("PersonalCity"),
          QStringLiteral("PersonalState"),   QStringLiteral("PersonalZIP"),    QStringLiteral("PersonalCountry"),
          QStringLiteral("BusinessCity"),    QStringLiteral("BusinessState"),  QStringLiteral("BusinessZIP"),
          QStringLiteral("BusinessCountry"), QStringLiteral("Family"),         QStringLiteral("Personal03"),
          QStringLiteral("Personal04"),      QStringLiteral("Business03"),     QStringLiteral("Business04")},
         16},
        {"Alarms", {}},
        {"Links", {QStringLiteral("Link"), QStringLiteral("Memo")}},
    }};
    return tables;
}

// The scan's statement over one table: ID, the owner (or Mode for Items),
// then the searched columns. Built from the fixed names above only.
QString ScanQuery(int32_t table)
{
    const TSearchTableInfo &info = TablesInfo()[table];
    QString sql = table == stItems ? QStringLiteral("SELECT ID, Mode") : QStringLiteral("SELECT ID, OwnerID");
    for (const QString &column : info.Columns)
        sql += QStringLiteral(", \"%1\"").arg(column);
    return sql + QStringLiteral(" FROM %1 ORDER BY ID").arg(QLatin1String(info.Name));
}

constexpr int FirstSearchedColumn = 2;

// The title and Mode of owning items, looked up once per owner in a row.
class TOwnerLookup {
public:
    explicit TOwnerLookup(db::Connection &connection)
        : Query(connection.Handle(), QStringLiteral("SELECT Title, Mode FROM Items WHERE ID = ?"))
    {
    }

    bool Find(int32_t id, TSearchHit &hit)
    {
        if (id != LastID) {
            LastID = id;
            Query.Bind(1, id);
            Found = Query.Step();
            Title = Found ? Query.ColumnText(0) : QString();
            Mode = Found ? int32_t(Query.ColumnInt64(1)) : 0;
            Query.Reset();
        }
        hit.Title = Title;
        hit.OwnerMode = Mode;
        return Found;
    }

private:
    db::Statement Query;
    int64_t LastID = -1;  // no ID
    bool Found = false;
    QString Title;
    int32_t Mode = 0;
};

}  // namespace

std::vector<TSelection> FindMatches(QStringView text, QStringView searchText)
{
    std::vector<TSelection> matches;
    if (searchText.isEmpty())
        return matches;
    const QString haystack = Folded(text);
    const QString needle = Folded(searchText);
    for (qsizetype at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + needle.size()))
        matches.push_back({int32_t(at), int32_t(needle.size())});
    return matches;
}

const QStringList &SearchColumns(int32_t table)
{
    return TablesInfo().at(size_t(table)).Columns;
}

int64_t SearchRowCount(db::Connection &connection)
{
    db::Statement count(connection.Handle(),
                        QStringLiteral("SELECT (SELECT COUNT(*) FROM Items) + (SELECT COUNT(*) FROM Notes) + "
                                       "(SELECT COUNT(*) FROM Contacts) + (SELECT COUNT(*) FROM Links)"));
    return count.Step() ? count.ColumnInt64(0) : 0;
}

void SearchDatabase(db::Connection &connection, const TSearchScan &scan)
{
    if (scan.Text.isEmpty())
        return;
    const QByteArray needle = Folded(scan.Text).toUtf8();
    TOwnerLookup owners(connection);
    int64_t rowsDone = 0;
    TSearchHit hit;
    for (int32_t table : {stItems, stNotes, stContacts, stLinks}) {
        const TSearchTableInfo &info = TablesInfo()[table];
        db::Statement rows(connection.Handle(), ScanQuery(table));
        while (rows.Step()) {
            for (int32_t field = 0; field < info.Columns.size(); ++field) {
                const int column = FirstSearchedColumn + field;
                const bool rich = field == info.RichColumn;
                const QByteArrayView bytes = rows.ColumnBytes(column);
                if (bytes.isEmpty() || (rich ? !scan.NoteText : !HoldsFolded(bytes, needle)))
                    continue;
                const QString text = rich ? scan.NoteText(bytes.toByteArray()) : QString::fromUtf8(bytes);
                hit.Selections = FindMatches(text, scan.Text);
                if (hit.Selections.empty())
                    continue;
                hit.ID = int32_t(rows.ColumnInt64(0));
                hit.Table = table;
                hit.Field = field;
                if (table == stItems) {
                    const int32_t mode = int32_t(rows.ColumnInt64(1));
                    hit.OwnerID = hit.ID;
                    hit.Kind = mode & 0xFFF;
                    hit.Title = rows.ColumnText(FirstSearchedColumn);
                    hit.OwnerMode = mode;
                } else {
                    hit.OwnerID = int32_t(rows.ColumnInt64(1));
                    hit.Kind = table;
                    if (!owners.Find(hit.OwnerID, hit))
                        continue;
                }
                if (scan.Found)
                    scan.Found(hit);
            }
            ++rowsDone;
            if (scan.RowDone)
                scan.RowDone(rowsDone);
        }
    }
}
