/*
 * Carries out Command::Execute: parses the text with jet::ParseDefinition, opens a savepoint, then
 * performs the translated data-definition step or runs the text unchanged with its bound values,
 * committing on success and rolling back and rethrowing on any exception. Each index is recorded
 * as a row in the connection's index table (TableName, IndexName, Columns, IsPrimary) beside an
 * SQLite index named table_index. CreateIndex checks those rows before adding one, and DropTable
 * and DropIndex remove them again.
 */
#include "platform/db/Command.h"

#include "platform/core/Exception.h"
#include "platform/db/Connection.h"
#include "platform/db/JetSql.h"

#include <QStringList>

namespace db {

namespace {

using jet::Definition;
using jet::QuoteName;

QString IndexTableName()
{
    return QuoteName(Connection::IndexTable);
}

// SQLite index names are shared by the whole file; ours are per table.
QString SqliteIndexName(const Definition &def)
{
    return QuoteName(def.Table + u'_' + def.Index);
}

void CreateTable(Connection &c, const Definition &def)
{
    QStringList columns;
    int counters = 0;
    for (const FieldDef &column : def.Columns) {
        columns.append(jet::ColumnSql(column));
        // A bool adds as 0 or 1; the check follows the loop, so two counters raise before any SQL
        // runs.
        counters += column.Type == FieldType::Counter;
    }
    if (counters > 1)
        throw Exception(QStringLiteral("A table can have only one counter column"));
    c.Execute(QStringLiteral("CREATE TABLE %1(%2)").arg(QuoteName(def.Table), columns.join(QStringLiteral(", "))));
}

void AddColumns(Connection &c, const Definition &def)
{
    // Each column gets its own ALTER TABLE; when a later one fails, the earlier ones stay only
    // until Execute rolls back the savepoint.
    c.GetFieldDefs(def.Table);  // raises for a missing table
    for (const FieldDef &column : def.Columns) {
        if (column.Type == FieldType::Counter)
            throw Exception(QStringLiteral("A counter column cannot be added to an existing table"));
        c.Execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(QuoteName(def.Table), jet::ColumnSql(column)));
    }
}

// Matches without regard to case and returns the table's own spelling: asking for "id" on a column
// stored as "ID" gives "ID", which is then quoted and recorded.
QString CheckedColumnName(const FieldDefs &fields, const QString &name)
{
    for (const FieldDef &field : fields)
        if (field.Name.compare(name, Qt::CaseInsensitive) == 0)
            return field.Name;
    throw Exception(QStringLiteral("The column \"%1\" does not exist").arg(name));
}

void CreateIndex(Connection &c, const Definition &def)
{
    const FieldDefs fields = c.GetFieldDefs(def.Table);
    QStringList columns;
    for (const QString &name : def.IndexColumns)
        columns.append(CheckedColumnName(fields, name));
    // Duplicate names are found without regard to case; for a primary index, any existing index
    // flagged primary refuses it.
    for (const QString &existing : c.GetIndexNames(def.Table)) {
        if (existing.compare(def.Index, Qt::CaseInsensitive) == 0)
            throw Exception(QStringLiteral("The index \"%1\" already exists on \"%2\"").arg(def.Index, def.Table));
        if (def.Primary && c.IsPrimaryIndex(def.Table, existing))
            throw Exception(QStringLiteral("The table \"%1\" already has a primary key").arg(def.Table));
    }
    // Made on first use, because a file can lack the index table; DropTable and GetIndexNames
    // check for it.
    c.Execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1(\"TableName\" TEXT, \"IndexName\" TEXT, \"Columns\" TEXT, "
                             "\"IsPrimary\" INTEGER)")
                  .arg(IndexTableName()));
    // The counter already is the table's primary key; a key on it is a name only.
    const bool onCounter = columns.size() == 1 && [&] {
        // The column spelling came from CheckedColumnName, so an exact comparison finds it.
        for (const FieldDef &field : fields)
            if (field.Name == columns[0])
                return field.Type == FieldType::Counter;
        return false;
    }();
    // A unique key on the counter alone makes no SQLite index, only the record; a non-unique one
    // on the counter still gets a real index.
    if (!(def.Unique && onCounter)) {
        QStringList quoted;
        for (const QString &column : columns)
            quoted.append(QuoteName(column));
        c.Execute(QStringLiteral("CREATE %1INDEX %2 ON %3(%4)")
                      .arg(def.Unique ? QStringLiteral("UNIQUE ") : QString(), SqliteIndexName(def),
                           QuoteName(def.Table), quoted.join(QStringLiteral(", "))));
    }
    // Columns are stored comma-joined in the table's spelling, and Primary as 0 or 1.
    c.Execute(QStringLiteral("INSERT INTO %1(TableName, IndexName, Columns, IsPrimary) VALUES (?, ?, ?, ?)")
                  .arg(IndexTableName()),
              {def.Table, def.Index, columns.join(u','), qint64(def.Primary)});
}

void DropTable(Connection &c, const Definition &def)
{
    c.Execute(QStringLiteral("DROP TABLE %1").arg(QuoteName(def.Table)));
    // Index records for the dropped table are deleted only when the index table exists, and they
    // are matched without regard to case.
    if (c.HasIndexTable())
        c.Execute(QStringLiteral("DELETE FROM %1 WHERE TableName = ? COLLATE NOCASE").arg(IndexTableName()),
                  {def.Table});
}

void DropIndex(Connection &c, const Definition &def)
{
    // Existence is judged by the index table; DROP INDEX IF EXISTS then tolerates a record with no
    // SQLite index, as for a unique key on the counter.
    if (!c.GetIndexNames(def.Table).contains(def.Index, Qt::CaseInsensitive))
        throw Exception(QStringLiteral("The index \"%1\" does not exist on \"%2\"").arg(def.Index, def.Table));
    c.Execute(QStringLiteral("DROP INDEX IF EXISTS %1").arg(SqliteIndexName(def)));
    c.Execute(QStringLiteral("DELETE FROM %1 WHERE TableName = ? COLLATE NOCASE AND IndexName = ? COLLATE NOCASE")
                  .arg(IndexTableName()),
              {def.Table, def.Index});
}

}  // namespace

void Command::Execute(const QVariantList &values)
{
    if (!Conn)
        throw Exception(QStringLiteral("The command has no connection"));
    Connection &c = *Conn;
    // Parsed before the savepoint, so a text that fails to parse opens no transaction.
    const Definition def = jet::ParseDefinition(Text);
    // BeginTrans makes a nested savepoint, so inside an outer transaction this statement is still
    // undone when the outer one rolls back.
    c.BeginTrans();
    try {
        switch (def.What) {
        case Definition::CreateTable:
            CreateTable(c, def);
            break;
        case Definition::AddColumns:
            AddColumns(c, def);
            break;
        case Definition::CreateIndex:
            CreateIndex(c, def);
            break;
        case Definition::DropTable:
            DropTable(c, def);
            break;
        case Definition::DropIndex:
            DropIndex(c, def);
            break;
        case Definition::None:
            c.Execute(Text, values);
            break;
        }
        c.CommitTrans();
    } catch (...) {
        // Rolls back only this statement's savepoint, then rethrows the same exception.
        c.RollbackTrans();
        throw;
    }
}

}  // namespace db
