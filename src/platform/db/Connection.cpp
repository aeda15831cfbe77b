/*
 * Wraps one SQLCipher-keyed SQLite handle. SetConnectionString picks the data source out of a
 * connection string. Open checks the file, and Connect opens it, applies the key, page size and
 * cache, proves the key with a first read, and registers the case-blind collation. Transactions
 * are nested savepoints numbered by Level, and every statement goes through Handle, which raises
 * when closed. Attached data sets are closed before the handle goes and told when the connection
 * itself is destroyed.
 */
#include "platform/db/Connection.h"

#include "platform/core/Exception.h"
#include "platform/db/DataSet.h"
#include "platform/db/JetSql.h"
#include "platform/db/Statement.h"

#include <QFile>
#include <QFileInfo>
#include <cstdint>
#include <limits>
#include <sqlcipher/sqlite3.h>

namespace db {

// GetTableNames leaves this table out, so callers see only their own tables.
const QString Connection::IndexTable = QStringLiteral("SysIndexes");

namespace {

// SQLite's own default: a pass over a large table reuses a few warm pages
// rather than filling the whole cache with cold ones.
constexpr int PassOverCacheKilobytes = 2 * 1024;
// How long a statement waits for another connection to let go of the file.
constexpr int BusyTimeoutMs = 2000;

// SQLite passes lengths with the bytes, which need not end in a zero, so each text is decoded as
// UTF-8 of exactly that length; the sign of the result gives the order.
int CompareNoCase(void *, int length1, const void *text1, int length2, const void *text2)
{
    const QString a = QString::fromUtf8(static_cast<const char *>(text1), length1);
    const QString b = QString::fromUtf8(static_cast<const char *>(text2), length2);
    return a.compare(b, Qt::CaseInsensitive);
}

}  // namespace

Connection::Connection() = default;

// Close first closes the attached data sets; then every one still attached is told the connection
// is gone.
Connection::~Connection()
{
    Close();
    for (DataSet *dataSet : DataSets)
        dataSet->ConnectionGone();
}

namespace {

// Properties are separated by ';'. A piece without '=' belongs to the value
// before it, so a path that holds ';' stays whole.
QString DataSourceOf(const QString &connectionText)
{
    QString source;
    bool inSource = false;
    // A piece whose text before '=' holds '/' also counts as part of the path: "Data
    // Source=/a;b/c=d.db" gives "/a;b/c=d.db".
    for (const QString &piece : connectionText.split(u';')) {
        const int equals = int(piece.indexOf(u'='));
        if (equals < 0 || piece.left(equals).contains(u'/')) {
            if (inSource)
                source += u';' + piece;
            continue;
        }
        // Any later property ends the source, and a later Data Source replaces an earlier one.
        inSource = piece.left(equals).trimmed().compare(QLatin1String("Data Source"), Qt::CaseInsensitive) == 0;
        if (inSource)
            source = piece.mid(equals + 1).trimmed();
    }
    // Only a matching pair of surrounding quotes is stripped.
    if (source.size() >= 2 && (source.startsWith(u'"') || source.startsWith(u'\'')) && source.endsWith(source[0]))
        source = source.mid(1, source.size() - 2);
    return source.trimmed();
}

}  // namespace

void Connection::SetConnectionString(const QString &text)
{
    if (Connected())
        throw Exception(QStringLiteral("Cannot change the connection string of an open connection"));
    ConnectionText = text;
    Path = DataSourceOf(text);
}

void Connection::SetDataSource(const QString &path)
{
    SetConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0; Data Source=") + path);
    // Path is set directly, so a path that the parser would split or cut keeps its exact form.
    Path = path;
}

void Connection::SetKey(const QString &key)
{
    DatabaseKey = key;
}

void Connection::SetConnected(bool connected)
{
    if (connected)
        Open();
    else
        Close();
}

void Connection::Open()
{
    // An open connection returns at once, without running BeforeConnect.
    if (Connected())
        return;
    // BeforeConnect runs before the path is read, so it can still set the data source or key.
    if (BeforeConnect)
        BeforeConnect(*this);
    const QString path = DataSource();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        throw Exception(QStringLiteral("The database file \"%1\" does not exist").arg(path));
    // SQLite takes an empty file as an empty database; it is no database here.
    if (!info.isFile() || info.size() == 0)
        throw Exception(QStringLiteral("\"%1\" is not a database file").arg(path));
    // Without the create flag, SQLite will not make a missing file.
    Connect(SQLITE_OPEN_READWRITE);
}

void Connection::CreateDatabase()
{
    Close();
    if (BeforeConnect)
        BeforeConnect(*this);
    const QString path = DataSource();
    if (path.isEmpty())
        throw Exception(QStringLiteral("No database file is named"));
    if (DatabaseKey.isEmpty())
        throw Exception(QStringLiteral("No database key is set"));
    // The data and the key that opens it are the user's alone, whatever the umask.
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    QFile file(path);
    // NewOnly refuses an existing file, so a database is never overwritten; setPermissions then
    // sets exactly owner read and write.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly) || !file.setPermissions(ownerOnly)) {
        // The message depends on whether the path exists after the failure.
        throw Exception(QFileInfo::exists(path)
                            ? QStringLiteral("Cannot create \"%1\": the file already exists").arg(path)
                            : QStringLiteral("Cannot create \"%1\": %2").arg(path, file.errorString()));
    }
    file.close();
    // Creating the file with NewOnly made it this call's own, so any failure from here closes the
    // handle and removes the file, leaving no half-made database.
    try {
        Connect(SQLITE_OPEN_READWRITE);
        Execute(QStringLiteral("CREATE TABLE %1(\"TableName\" TEXT, \"IndexName\" TEXT, \"Columns\" TEXT, "
                               "\"IsPrimary\" INTEGER)")
                    .arg(jet::QuoteName(IndexTable)));
    } catch (...) {
        Disconnect();
        QFile::remove(path);
        throw;
    }
}

void Connection::Connect(int openFlags)
{
    const QString path = DataSource();
    if (DatabaseKey.isEmpty())
        throw Exception(QStringLiteral("No database key is set"));
    sqlite3 *db = nullptr;
    // Only the thread that opened a connection ever uses it, so SQLite's
    // per-connection mutex (taken on every column read) buys nothing.
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, openFlags | SQLITE_OPEN_NOMUTEX, nullptr);
    // Db is stored even on failure, so Disconnect in the catch closes a handle SQLite may have
    // returned with its error.
    Db = db;
    try {
        if (rc != SQLITE_OK)
            RaiseError(db);
        const QByteArray key = DatabaseKey.toUtf8();
        // The key must be given before anything reads the file, and the cipher page size must be
        // set before the first page is decrypted.
        if (sqlite3_key(db, key.constData(), int(key.size())) != SQLITE_OK)
            RaiseError(db);
        Execute(QStringLiteral("PRAGMA cipher_page_size = 4096"));
        // Room for the whole Items table of a large file (about 6 MB at
        // 100,000 items), so rebuilding the tree reads it from memory rather
        // than decrypting it again. Pages are only held once read.
        Execute(QStringLiteral("PRAGMA cache_size = -%1").arg(CacheKilobytes));
        // The first read decrypts page 1: a foreign or wrongly keyed file fails here.
        Statement probe(db, QStringLiteral("SELECT count(*) FROM sqlite_master"));
        // A wrong key or a foreign file makes this step raise, and the catch below adds the path
        // to the message.
        probe.Step();
        // The file was asked for read-write, yet SQLite can still open it read-only; that is
        // refused here.
        if (sqlite3_db_readonly(db, "main") == 1)
            throw Exception(QStringLiteral("The database file \"%1\" is read-only").arg(path));
        sqlite3_busy_timeout(db, BusyTimeoutMs);
        // Registered under the name jet::NoCaseCollation, the name statements use in their COLLATE
        // clauses, with CompareNoCase as its comparison.
        sqlite3_create_collation(db, jet::NoCaseCollation, SQLITE_UTF8, nullptr, CompareNoCase);
    } catch (const Exception &error) {
        // Only Exception is caught; Disconnect leaves Db null before the wrapped error is raised.
        Disconnect();
        throw Exception(QStringLiteral("Cannot open \"%1\": %2").arg(path, error.message()));
    }
}

// The cache shrinks to 2 MB while work runs and returns to CacheKilobytes afterwards; after a
// failure it is restored only when still connected, since Execute on a closed handle would raise
// and replace the original exception.
void Connection::PassOver(const std::function<void()> &work)
{
    Execute(QStringLiteral("PRAGMA cache_size = -%1").arg(PassOverCacheKilobytes));
    try {
        work();
    } catch (...) {
        if (Connected())
            Execute(QStringLiteral("PRAGMA cache_size = -%1").arg(CacheKilobytes));
        throw;
    }
    Execute(QStringLiteral("PRAGMA cache_size = -%1").arg(CacheKilobytes));
}

void Connection::Disconnect()
{
    if (Db)
        sqlite3_close_v2(Db);
    Db = nullptr;
    // Savepoints end with the handle, so the nesting count restarts at zero.
    Level = 0;
    NoteWrite();
}

void Connection::Close()
{
    if (!Connected())
        return;
    // Works through a copy, so a data set that detaches while closing cannot disturb the loop.
    for (DataSet *dataSet : QList<DataSet *>(DataSets))
        dataSet->Close();
    Disconnect();
}

sqlite3 *Connection::Handle() const
{
    if (!Db)
        throw Exception(QStringLiteral("The database connection is closed"));
    return Db;
}

QStringList Connection::GetTableNames() const
{
    // '_' is a LIKE wildcard, so '!' escapes it to match the literal sqlite_ prefix; rowid order
    // is the order the tables were made in.
    Statement query(Handle(), QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                             "AND name NOT LIKE 'sqlite!_%' ESCAPE '!' AND name <> ? ORDER BY rowid"));
    query.Bind(1, IndexTable);
    QStringList names;
    while (query.Step())
        names.append(query.Column(0).toString());
    return names;
}

FieldDefs Connection::GetFieldDefs(const QString &table) const
{
    // A pragma takes no parameters; the name is quoted as an identifier.
    Statement info(Handle(), QStringLiteral("PRAGMA table_info(%1)").arg(jet::QuoteName(table)));
    FieldDefs defs;
    // Column 5 of table_info is the column's place in the primary key, so 1 marks its first
    // column.
    while (info.Step())
        defs.append(
            FieldDefFromDeclared(info.Column(1).toString(), info.Column(2).toString(), info.ColumnInt64(5) == 1));
    // Every table has at least one column, so no rows means no such table.
    if (defs.isEmpty())
        throw Exception(QStringLiteral("The table \"%1\" does not exist").arg(table));
    return defs;
}

bool Connection::HasIndexTable() const
{
    Statement query(Handle(), QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"));
    query.Bind(1, IndexTable);
    return query.Step();
}

QStringList Connection::GetIndexNames(const QString &table) const
{
    // A file without the index table has no recorded indexes rather than an error.
    if (!HasIndexTable())
        return {};
    Statement query(Handle(),
                    QStringLiteral("SELECT IndexName FROM %1 WHERE TableName = ? COLLATE NOCASE ORDER BY rowid")
                        .arg(jet::QuoteName(IndexTable)));
    query.Bind(1, table);
    QStringList names;
    while (query.Step())
        names.append(query.Column(0).toString());
    return names;
}

bool Connection::IsPrimaryIndex(const QString &table, const QString &index) const
{
    if (!HasIndexTable())
        return false;
    Statement query(Handle(), QStringLiteral("SELECT IsPrimary FROM %1 WHERE TableName = ? COLLATE NOCASE "
                                             "AND IndexName = ? COLLATE NOCASE")
                                  .arg(jet::QuoteName(IndexTable)));
    query.BindAll({table, index});
    // No record, or IsPrimary 0, gives false.
    return query.Step() && query.ColumnInt64(0) == 1;
}

int Connection::BeginTrans()
{
    // Savepoints are named by depth: at Level 1 this opens tr2 and returns 2.
    Execute(QStringLiteral("SAVEPOINT tr%1").arg(Level + 1));
    return ++Level;
}

void Connection::CommitTrans()
{
    if (Level == 0)
        throw Exception(QStringLiteral("No transaction is active"));
    Execute(QStringLiteral("RELEASE tr%1").arg(Level));
    --Level;
}

void Connection::RollbackTrans()
{
    if (Level == 0)
        throw Exception(QStringLiteral("No transaction is active"));
    // ROLLBACK TO keeps the savepoint open, so RELEASE then removes it; Level drops only after
    // both succeed.
    Execute(QStringLiteral("ROLLBACK TO tr%1").arg(Level));
    Execute(QStringLiteral("RELEASE tr%1").arg(Level));
    --Level;
}

void Connection::Execute(const QString &sql, const QVariantList &values)
{
    Statement statement(Handle(), sql);
    statement.Execute(values);
    NoteWrite();
}

void Connection::RefuseKeyPastRange(const QString &table, const QString &keyColumn, qint64 key)
{
    // Keys inside the signed 32-bit range pass; 2147483648, one past the top, makes the row be
    // deleted and the insert be refused.
    if (key >= std::numeric_limits<int32_t>::min() && key <= std::numeric_limits<int32_t>::max())
        return;
    Statement remove(Handle(), QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(jet::QuoteName(table), keyColumn));
    remove.Execute({key});
    NoteWrite(table);
    throw Exception(QStringLiteral("Cannot add a row to %1: the table has used up its IDs").arg(table));
}

void Connection::Attach(DataSet *dataSet)
{
    // A data set already attached is not added twice.
    if (!DataSets.contains(dataSet))
        DataSets.append(dataSet);
}

void Connection::Detach(DataSet *dataSet)
{
    // Removes every entry for the data set, so one Detach is enough.
    DataSets.removeAll(dataSet);
}

}  // namespace db
