/*
 * Makes compacted copies of a key-encrypted SQLCipher database. WriteCompactedCopy reserves a new
 * owner-only target, exports the whole source into it attached under the same key, verifies the
 * copy against the source, and syncs it; on any failure the target is removed again.
 * CompactDatabaseFile resolves the real file, vacuums it in place when other hard links name it,
 * and otherwise writes a copy under a work name and renames it over the original. While a
 * StoppableStatements object lives, a stop request interrupts the long statements on its
 * connection.
 */
#include "store/Compaction.h"

#include "platform/core/Exception.h"
#include "platform/core/StopRequest.h"
#include "platform/db/Connection.h"
#include "platform/db/Statement.h"
#include "store/Leftovers.h"
#include "store/Schema.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <sqlcipher/sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The statements of a connection look at the stop request every so many
// steps: a copy of a large file is one statement that runs for seconds.
class StoppableStatements {
public:
    explicit StoppableStatements(const db::Connection &connection) : Handle(connection.Handle())
    {
        // A non-zero return from the progress handler makes SQLite abort the running statement
        // with an interrupt error, which surfaces as a failed statement.
        sqlite3_progress_handler(Handle, StepsBetweenLooks, &StoppableStatements::Look, nullptr);
    }
    // Removing the handler keeps later statements on the same connection from being cut off. Each
    // StoppableStatements object is declared after its connection, so it is destroyed first.
    ~StoppableStatements() { sqlite3_progress_handler(Handle, 0, nullptr, nullptr); }
    StoppableStatements(const StoppableStatements &) = delete;
    StoppableStatements &operator=(const StoppableStatements &) = delete;

private:
    // Counted in SQLite virtual-machine instructions, not in rows.
    static constexpr int StepsBetweenLooks = 1000;
    static int Look(void *) { return StopRequest::Requested() ? 1 : 0; }
    sqlite3 *Handle;
};

void Connect(db::Connection &connection, const QString &path, const QString &key)
{
    connection.SetDataSource(path);
    connection.SetKey(key);
    connection.Open();
}

qint64 RowCount(const db::Connection &connection, const QString &table)
{
    db::Statement count(connection.Handle(), QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table));
    count.Step();
    return count.ColumnInt64(0);
}

// The copy opens with the key, passes SQLite's own check and holds the same
// tables with the same numbers of rows.
void CheckCopy(const db::Connection &source, const QString &copyPath, const QString &key)
{
    db::Connection copy;
    Connect(copy, copyPath, key);
    const StoppableStatements stoppable(copy);
    db::Statement check(copy.Handle(), QStringLiteral("PRAGMA integrity_check"));
    // integrity_check returns a single row "ok" only when the file is sound; otherwise its rows
    // describe the problems.
    if (!check.Step() || check.ColumnText(0) != u"ok")
        throw Exception(QStringLiteral("The compacted copy of the database is damaged"));
    const QStringList tables = source.GetTableNames();
    if (copy.GetTableNames() != tables)
        throw Exception(QStringLiteral("The compacted copy of the database lacks tables"));
    // db::Connection::IndexTable is counted along with the listed tables.
    for (const QString &table : tables + QStringList{db::Connection::IndexTable}) {
        if (RowCount(copy, table) != RowCount(source, table))
            throw Exception(QStringLiteral("The compacted copy of the database lacks rows"));
    }
}

void Export(db::Connection &source, const QString &targetPath, const QString &key)
{
    // Attaching under the same key keeps the copy encrypted exactly as the source is.
    source.Execute(QStringLiteral("ATTACH DATABASE ? AS compacted KEY ?"), {targetPath, key});
    try {
        // The page size is set before sqlcipher_export writes the attached database.
        source.Execute(QStringLiteral("PRAGMA compacted.cipher_page_size = 4096"));
        db::Statement exportAll(source.Handle(), QStringLiteral("SELECT sqlcipher_export('compacted')"));
        exportAll.Step();
    } catch (...) {
        // The attachment is dropped on failure too, then the exception is rethrown, so the source
        // connection never keeps "compacted".
        source.Execute(QStringLiteral("DETACH DATABASE compacted"));
        throw;
    }
    source.Execute(QStringLiteral("DETACH DATABASE compacted"));
}

bool HasOtherLinks(const QString &path)
{
    struct stat status {};
    // A link count above one means other names share this file; renaming a copy over one name
    // would split them.
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && status.st_nlink > 1;
}

void CompactWithinItself(const QString &path, const QString &key)
{
    db::Connection connection;
    Connect(connection, path, key);
    if (!HoldsProgramTables(connection))
        throw Exception(QStringLiteral("\"%1\" is not a database of this program").arg(path));
    const StoppableStatements stoppable(connection);
    // VACUUM rewrites the file in place, keeping the file itself and every link to it.
    connection.Execute(QStringLiteral("VACUUM"));
}

void Sync(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || ::fsync(file.handle()) != 0)
        throw Exception(QStringLiteral("Cannot write \"%1\"").arg(WorkFileTarget(path)));
}

}  // namespace

bool HoldsProgramTables(const db::Connection &connection)
{
    return connection.GetTableNames().contains(QStringLiteral("Items"), Qt::CaseInsensitive);
}

void WriteCompactedCopy(const QString &path, const QString &key, const QString &targetPath)
{
    if (!QFileInfo(path).isFile())
        throw Exception(QStringLiteral("The database file \"%1\" does not exist").arg(path));
    QFile target(targetPath);
    // NewOnly fails when the name exists; callers remove a stale work file first.
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw Exception(
            QStringLiteral("Cannot write beside \"%1\": %2").arg(WorkFileTarget(targetPath), target.errorString()));
    // Restricted to the owner before any data is written into it.
    target.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    target.close();
    try {
        db::Connection source;
        Connect(source, path, key);
        if (!HoldsProgramTables(source))
            throw Exception(QStringLiteral("\"%1\" is not a database of this program").arg(path));
        const StoppableStatements stoppable(source);
        Export(source, targetPath, key);
        CheckCopy(source, targetPath, key);
        Sync(targetPath);
    } catch (...) {
        RemoveWorkFile(targetPath);
        throw;
    }
}

void CompactDatabaseFile(const QString &path, const QString &settingsDir, const QString &key)
{
    // The real file, never a link to it: replacing the link would leave every
    // later edit in a copy and the real file behind.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // canonicalFilePath is empty for a missing file; path is then used, and WriteCompactedCopy
    // reports the missing file.
    const QString real = canonical.isEmpty() ? path : canonical;
    if (QFileInfo(real).isFile() && HasOtherLinks(real)) {
        CompactWithinItself(real, key);
        return;
    }
    // Only the name is reserved here; the copy is written to it afresh.
    WorkFile copy(settingsDir, real, "compact");
    QFile::remove(copy.Path());
    WriteCompactedCopy(real, key, copy.Path());
    // The work file lies beside the file it replaces, so the rename swaps the two in one step.
    if (std::rename(QFile::encodeName(copy.Path()).constData(), QFile::encodeName(real).constData()) != 0)
        throw Exception(QStringLiteral("Cannot put the compacted copy in the place of \"%1\"").arg(path));
    copy.Keep();
    QFile folder(QFileInfo(real).absolutePath());
    // Persists the rename's folder entry; a failure here is not reported.
    if (folder.open(QIODevice::ReadOnly))
        ::fsync(folder.handle());
}
