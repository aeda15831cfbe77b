/*
 * Presents one SQLite table as a cursor over a snapshot of row keys, which are the counter
 * column's values or the rowid. TakeSnapshot reads the keys and prepares the select list and a
 * 64-key block query, relying on the KeyColumn that ReadFieldDefs sets. Rows are then fetched
 * block by block into a hash, with a queue that keeps their age, and evicted past a cap. A long
 * binary value is read alone and kept only for the current row. Before most reads and every write,
 * the cache is checked against the connection's data version for the table, and the cache's own
 * writes move that version on.
 */
#include "platform/db/Table.h"

#include "platform/core/Exception.h"
#include "platform/db/Connection.h"

#include <QSet>
#include <QStringList>
#include <algorithm>
#include <sqlcipher/sqlite3.h>

namespace db {

namespace {

// Rows per fetch, which is also the number of placeholders in BlockQuery.
constexpr int BlockSize = 64;
// Cap on the cached rows, which EvictOldRows enforces; the keys themselves are never evicted.
constexpr int CachedRows = 1024;
// Binary or text values of a blob column up to this many bytes are cached inside the row.
constexpr int ShortBlobBytes = 512;

// A long binary column's cell in a cached row: the value itself when short,
// otherwise its length.
bool HoldsValue(const QVariant &cell)
{
    // The CASE in the select list yields the value itself (blob or text) or its length (an
    // integer), so the type tells the two apart.
    return cell.typeId() == QMetaType::QByteArray || cell.typeId() == QMetaType::QString;
}

}  // namespace

Table::~Table()
{
    Close();
}

void Table::SetTableName(const QString &name)
{
    if (Active())
        throw Exception(QStringLiteral("Cannot change the table name of an open table"));
    Name = name;
}

QString Table::QuotedTable() const
{
    return jet::QuoteName(Name);
}

FieldDefs Table::ReadFieldDefs()
{
    // The loop keeps the last counter column found; with none, KeyColumn stays -1 and the rowid
    // serves as the key.
    FieldDefs defs = CheckedConnection().GetFieldDefs(Name);
    KeyColumn = -1;
    for (int i = 0; i < defs.size(); ++i)
        if (defs[i].Type == FieldType::Counter)
            KeyColumn = i;
    return defs;
}

namespace {

QString KeyExpression(const FieldDefs &defs, int keyColumn)
{
    return keyColumn >= 0 ? jet::QuoteName(defs[keyColumn].Name) : QStringLiteral("rowid");
}

}  // namespace

void Table::TakeSnapshot(const jet::Condition *filter)
{
    const FieldDefs &defs = Definitions();
    const QString key = KeyExpression(defs, KeyColumn);
    sqlite3 *handle = CheckedConnection().Handle();
    Statement keys(handle, QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %1")
                               .arg(key, QuotedTable(), filter ? QStringLiteral(" WHERE ") + filter->Sql : QString()));
    if (filter)
        keys.BindAll(filter->Values);
    // With no filter the WHERE part is empty and nothing is bound.
    Keys.clear();
    while (keys.Step())
        Keys.push_back(keys.ColumnInt64(0));
    // Not shrunk to fit: the room past the last key is never written, so it
    // costs no memory, while a copy to fit would write every key once more.
    KeysAscending = std::is_sorted(Keys.begin(), Keys.end());
    // Cached rows belonged to the previous snapshot and its select list, so they are all dropped.
    ForgetRows();

    // Column 0 of every row query is the key, and ReadRow reads the fields from column 1 on.
    QStringList columns{key};
    for (const FieldDef &def : defs) {
        const QString name = jet::QuoteName(def.Name);
        // A short long value comes with its row; a longer one is read alone
        // when asked for.
        columns.append(def.Type == FieldType::Blob
                           ? QStringLiteral("CASE WHEN typeof(%1) IN ('blob', 'text') AND length(%1) <= %2 "
                                            "THEN %1 ELSE length(%1) END")
                                 .arg(name)
                                 .arg(ShortBlobBytes)
                           : name);
    }
    SelectedColumns = columns.join(QStringLiteral(", "));
    QStringList marks;
    for (int i = 0; i < BlockSize; ++i)
        marks.append(QStringLiteral("?"));
    // Keys past the end of the table are bound as NULL, and IN never matches NULL, so a short last
    // block needs no second statement.
    BlockQuery = std::make_unique<Statement>(
        handle, QStringLiteral("SELECT %1 FROM %2 WHERE %3 IN (%4)")
                    .arg(SelectedColumns, QuotedTable(), key, marks.join(QStringLiteral(", "))));
    // The version taken now is the baseline against which DropStaleCache detects writes by others.
    CacheVersion = CheckedConnection().DataVersion(Name);
}

void Table::ReleaseSnapshot()
{
    Keys.clear();
    // Unlike TakeSnapshot, closing gives the key memory back.
    Keys.shrink_to_fit();
    KeysAscending = true;
    ForgetRows();
    BlockQuery.reset();
}

void Table::ForgetRows()
{
    Rows.clear();
    RowOrder.clear();
    CurrentBlobs.clear();
}

void Table::CurrentRowChanged()
{
    CurrentBlobs.clear();
}

void Table::DropStaleCache()
{
    // Only cached rows are dropped; the key snapshot stays, so row positions do not move.
    const quint64 version = CheckedConnection().DataVersion(Name);
    if (version != CacheVersion) {
        ForgetRows();
        CacheVersion = version;
    }
}

void Table::Forget(qint64 key)
{
    // The key may stay in RowOrder; EvictOldRows pops such entries or drops them when it compacts.
    Rows.remove(key);
    if (CurrentBlobKey == key)
        CurrentBlobs.clear();
}

void Table::NoteOwnWrite(qint64 key)
{
    CheckedConnection().NoteWrite(Name);
    Forget(key);
    // Re-reading the version after noting the write keeps this cursor's own change from dropping
    // its whole cache on the next DropStaleCache.
    CacheVersion = CheckedConnection().DataVersion(Name);
}

void Table::FetchBlock(int row)
{
    // Blocks are aligned to multiples of 64: row 130 gives start 128 and end min(192, RowCount()).
    const int start = row - row % BlockSize;
    const int end = std::min(start + BlockSize, RowCount());
    for (int i = 0; i < BlockSize; ++i)
        BlockQuery->Bind(i + 1, start + i < end ? QVariant(Keys[size_t(start) + size_t(i)]) : QVariant());
    const int columns = static_cast<int>(Definitions().size());
    while (BlockQuery->Step()) {
        const qint64 key = BlockQuery->ColumnInt64(0);
        Rows.insert(key, ReadRow(*BlockQuery));
        RowOrder.push_back(key);
    }
    // The statement is reset so it can be rebound and run again for the next block.
    BlockQuery->Reset();
    // A row deleted behind this cursor's back reads as empty.
    for (int i = start; i < end; ++i)
        if (!Rows.contains(Keys[size_t(i)])) {
            // The placeholder row holds one null per field, so RowValue and RowIsNull read nulls
            // for it.
            Rows.insert(Keys[size_t(i)], Row(static_cast<size_t>(columns)));
            RowOrder.push_back(Keys[size_t(i)]);
        }
    // The requested row is spared so that CachedRow can still find it after eviction.
    EvictOldRows(Keys[size_t(row)]);
}

Table::Row Table::ReadRow(const Statement &query) const
{
    Row values(Definitions().size());
    for (size_t c = 0; c < values.size(); ++c)
        values[c] = query.Column(int(c) + 1);
    return values;
}

void Table::EvictOldRows(qint64 keep)
{
    // Entries for keys already forgotten are popped without changing the size, so the loop also
    // stops when the queue runs out.
    while (Rows.size() > CachedRows && !RowOrder.empty()) {
        if (RowOrder.front() != keep)
            Rows.remove(RowOrder.front());
        RowOrder.pop_front();
    }
    // Each re-fetch or re-find adds a duplicate entry; past 4096 entries the queue is rebuilt from
    // the cached keys, in the hash's order.
    if (RowOrder.size() > 4 * size_t(CachedRows)) {
        RowOrder.assign(Rows.keyBegin(), Rows.keyEnd());
    }
}

// The rows found stay cached longest, the first of them longer than the
// rest, as a reader visits them from the first.
void Table::KeepLongest(const std::vector<int> &rows)
{
    QSet<qint64> kept;
    for (const int row : rows)
        kept.insert(Keys[size_t(row)]);
    // Other cached rows keep their relative age and come first, the oldest at the front.
    std::deque<qint64> order;
    for (const qint64 key : RowOrder)
        if (!kept.contains(key) && Rows.contains(key))
            order.push_back(key);
    // Pushed in reverse, so for rows [3, 7, 9] the order ends with key 9, key 7, key 3, and key 3
    // is evicted last.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        order.push_back(Keys[size_t(*row)]);
    RowOrder.swap(order);
    // With no rows found, key 0 is passed as the row to spare.
    EvictOldRows(rows.empty() ? 0 : Keys[size_t(rows.front())]);
}

// The rows that meet the condition are read in the same pass that finds
// them, so that visiting them afterwards fetches no blocks of rows around
// each one. A row added since the snapshot is not in it and is left out.
std::vector<int> Table::RowsMeeting(const jet::Condition &condition)
{
    DropStaleCache();
    Statement query(CheckedConnection().Handle(),
                    QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(SelectedColumns, QuotedTable(), condition.Sql));
    query.BindAll(condition.Values);
    QHash<qint64, int> positions;
    // When the keys are out of order, one hash lookup per match replaces a linear FindKey.
    if (!KeysAscending)
        for (size_t i = 0; i < Keys.size(); ++i)
            positions.insert(Keys[i], int(i));
    std::vector<int> rows;
    while (query.Step()) {
        const qint64 key = query.ColumnInt64(0);
        const int row = KeysAscending ? FindKey(key) : positions.value(key, -1);
        // The row's key is not in the snapshot.
        if (row < 0)
            continue;
        rows.push_back(row);
        if (!Rows.contains(key)) {
            // The cache may grow past CachedRows here; KeepLongest trims it afterwards.
            Rows.insert(key, ReadRow(query));
            RowOrder.push_back(key);
        }
    }
    std::sort(rows.begin(), rows.end());
    KeepLongest(rows);
    return rows;
}

const Table::Row &Table::CachedRow(int row)
{
    DropStaleCache();
    const qint64 key = Keys[size_t(row)];
    auto found = Rows.constFind(key);
    if (found == Rows.constEnd()) {
        FetchBlock(row);
        found = Rows.constFind(key);
    }
    // The reference points into Rows and lasts only until the cache next changes.
    return *found;
}

QVariant Table::RowValue(int row, int column)
{
    if (Definitions()[column].Type != FieldType::Blob)
        return CachedRow(row)[size_t(column)];
    const QVariant &cached = CachedRow(row)[size_t(column)];
    // A NULL blob has a NULL length, so the cached cell is null too.
    if (cached.isNull())
        return {};
    if (HoldsValue(cached))
        return cached;
    const qint64 key = Keys[size_t(row)];
    const bool current = row == CurrentRow();
    // Only the current row's long values are cached; for any other row each call reads the value
    // again.
    if (current && CurrentBlobKey == key && CurrentBlobs.contains(column))
        return CurrentBlobs.value(column);
    Statement blob(CheckedConnection().Handle(), QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                                     .arg(jet::QuoteName(Definitions()[column].Name), QuotedTable(),
                                                          KeyExpression(Definitions(), KeyColumn)));
    blob.Bind(1, key);
    // A row gone from the table reads as null.
    QVariant value = blob.Step() ? blob.Column(0) : QVariant();
    if (current) {
        if (CurrentBlobKey != key)
            CurrentBlobs.clear();
        CurrentBlobKey = key;
        CurrentBlobs.insert(column, value);
    }
    return value;
}

bool Table::RowIsNull(int row, int column)
{
    // This holds for blob columns too, because the length of a NULL is NULL.
    return CachedRow(row)[size_t(column)].isNull();
}

int Table::FindKey(qint64 key) const
{
    if (KeysAscending) {
        const auto found = std::lower_bound(Keys.begin(), Keys.end(), key);
        // Keys are found by binary search while they ascend; otherwise by a linear scan.
        return found == Keys.end() || *found != key ? -1 : int(found - Keys.begin());
    }
    const auto found = std::find(Keys.begin(), Keys.end(), key);
    return found == Keys.end() ? -1 : int(found - Keys.begin());
}

int Table::FindRow(int column, const QVariant &value, LocateOptions options)
{
    if (column == KeyColumn && !value.isNull())
        return FindKey(value.toLongLong());
    const FieldDef &def = Definitions()[column];
    const QString name = jet::QuoteName(def.Name);
    const QString collate = QStringLiteral(" COLLATE ") + QLatin1String(jet::NoCaseCollation);
    QString condition;
    QVariantList values;
    if (value.isNull()) {
        condition = name + QStringLiteral(" IS NULL");
    } else if (IsTextType(def.Type) && (options & loPartialKey)) {
        // A prefix match: for value "Sm" the condition is substr(name, 1, 2) = 'Sm', compared
        // without regard to case.
        condition = QStringLiteral("substr(%1, 1, ?) = ?").arg(name) + collate;
        values = {qint64(value.toString().size()), value};
    } else {
        condition = name + QStringLiteral(" = ?") + (IsTextType(def.Type) ? collate : QString());
        values = {value};
    }
    Statement query(CheckedConnection().Handle(),
                    QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                        .arg(KeyExpression(Definitions(), KeyColumn), QuotedTable(), condition));
    query.BindAll(values);
    QSet<qint64> matches;
    while (query.Step())
        matches.insert(query.ColumnInt64(0));
    if (matches.isEmpty())
        return -1;
    // Of all matches, the one earliest in the snapshot is returned, whatever order SQLite returned
    // them in; a match added since the snapshot gives -1.
    for (size_t i = 0; i < Keys.size(); ++i)
        if (matches.contains(Keys[i]))
            return int(i);
    return -1;
}

void Table::UpdateRow(int row, const std::vector<QVariant> &values, const std::vector<char> &changed)
{
    DropStaleCache();
    QStringList assignments;
    QVariantList bound;
    for (size_t i = 0; i < values.size(); ++i)
        if (changed[i]) {
            assignments.append(jet::QuoteName(Definitions()[int(i)].Name) + QStringLiteral(" = ?"));
            bound.append(values[i]);
        }
    if (assignments.isEmpty())
        return;
    const qint64 key = Keys[size_t(row)];
    bound.append(key);
    Connection &connection = CheckedConnection();
    Statement update(connection.Handle(), QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                                              .arg(QuotedTable(), assignments.join(QStringLiteral(", ")),
                                                   KeyExpression(Definitions(), KeyColumn)));
    update.Execute(bound);
    // No row changed means another writer deleted it, and the update is reported as failed rather
    // than passed over silently.
    if (sqlite3_changes(connection.Handle()) == 0)
        throw Exception(QStringLiteral("The row to update no longer exists in %1").arg(Name));
    NoteOwnWrite(key);
}

void Table::InsertRow(int position, const std::vector<QVariant> &values, const std::vector<char> &changed)
{
    DropStaleCache();
    QStringList columns;
    QStringList marks;
    QVariantList bound;
    for (size_t i = 0; i < values.size(); ++i)
        if (changed[i]) {
            columns.append(jet::QuoteName(Definitions()[int(i)].Name));
            marks.append(QStringLiteral("?"));
            bound.append(values[i]);
        }
    Connection &connection = CheckedConnection();
    // With no column set, the table's defaults fill the whole row.
    const QString sql = columns.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(QuotedTable())
                                          : QStringLiteral("INSERT INTO %1(%2) VALUES (%3)")
                                                .arg(QuotedTable(), columns.join(QStringLiteral(", ")),
                                                     marks.join(QStringLiteral(", ")));
    Statement insert(connection.Handle(), sql);
    insert.Execute(bound);
    const qint64 key = sqlite3_last_insert_rowid(connection.Handle());
    if (KeyColumn >= 0)
        connection.RefuseKeyPastRange(Name, KeyExpression(Definitions(), KeyColumn), key);
    // The key goes where the caller places it, not where its value sorts.
    Keys.insert(Keys.begin() + position, key);
    const auto at = Keys.begin() + position;
    // Keys stay ascending only if the neighbours bracket the new key: for keys [1, 5, 9], key 12
    // at position 3 keeps them ascending, while at position 1 it does not.
    KeysAscending = KeysAscending && (at == Keys.begin() || at[-1] <= key) && (at + 1 == Keys.end() || key <= at[1]);
    NoteOwnWrite(key);
}

void Table::DeleteRow(int row)
{
    DropStaleCache();
    const qint64 key = Keys[size_t(row)];
    Statement remove(
        CheckedConnection().Handle(),
        QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(QuotedTable(), KeyExpression(Definitions(), KeyColumn)));
    remove.Execute({key});
    // Later rows each move up one position; the cache is keyed by key, so cached rows stay valid.
    Keys.erase(Keys.begin() + row);
    NoteOwnWrite(key);
}

}  // namespace db
