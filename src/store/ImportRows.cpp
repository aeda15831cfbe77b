/*
 * Runs an import's many inserts into one table through statements prepared once. DefinitionsOf
 * picks the requested column definitions, InsertText builds a parameterised INSERT from them, and
 * RowInserter prepares that INSERT and a "last_insert_rowid()" query together. Insert then
 * converts each value by its column, runs the insert and reads back the new row's ID. ReloadRows
 * cancels pending edits and requeries every open table after a write.
 */
#include "store/ImportRows.h"

#include "platform/core/Exception.h"
#include "platform/db/DataSet.h"
#include "platform/db/JetSql.h"

namespace {
// Gives the requested columns' definitions in the order asked, each matched without regard to
// case, so "title" finds a field named "Title". An unknown column throws before any statement is
// prepared.
db::FieldDefs DefinitionsOf(const db::Connection &connection, const QString &table, const QStringList &columns)
{
    const db::FieldDefs all = connection.GetFieldDefs(table);
    db::FieldDefs found;
    for (const QString &column : columns) {
        const auto def = std::find_if(all.begin(), all.end(), [&](const db::FieldDef &d) {
            return d.Name.compare(column, Qt::CaseInsensitive) == 0;
        });
        if (def == all.end())
            throw Exception(QStringLiteral("Field '%1' not found").arg(column));
        found.append(*def);
    }
    return found;
}

// For columns Title and OwnerID this builds INSERT INTO table(Title, OwnerID) VALUES (?, ?), with
// every name passed through QuoteName and one "?" per column.
QString InsertText(const QString &table, const db::FieldDefs &columns)
{
    QStringList names;
    for (const db::FieldDef &column : columns)
        names.append(db::jet::QuoteName(column.Name));
    return QStringLiteral("INSERT INTO %1(%2) VALUES (%3)")
        .arg(db::jet::QuoteName(table), names.join(QStringLiteral(", ")),
             QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
}
}  // namespace

void ReloadRows(std::initializer_list<db::Table *> tables)
{
    for (db::Table *table : tables) {
        if (!table->Active())
            continue;
        if (table->State() == db::DataSetState::Edit || table->State() == db::DataSetState::Insert)
            table->Cancel();
        table->Requery();
    }
}

// Definitions is declared first, so it is filled before InsertText reads it to prepare
// InsertStatement.
RowInserter::RowInserter(db::Connection &connection, const QString &table, const QStringList &columns)
    : Definitions(DefinitionsOf(connection, table, columns))
    , InsertStatement(connection.Handle(), InsertText(table, Definitions))
    , LastID(connection.Handle(), QStringLiteral("SELECT last_insert_rowid()"))
    , Conn(connection)
    , Table(table)
{
}

int RowInserter::Insert(QVariantList values)
{
    // The i-th value is converted by the i-th column's definition, so values must come in
    // Columns() order.
    for (qsizetype i = 0; i < values.size(); ++i)
        values[i] = db::ConvertForField(Definitions[i], values[i]);
    InsertStatement.Execute(values);
    LastID.Step();
    const qint64 id = LastID.ColumnInt64(0);
    // Resetting lets the same prepared query run again on the next Insert.
    LastID.Reset();
    // The new rowid goes through the connection's range check before it is narrowed to int.
    Conn.RefuseKeyPastRange(Table, QStringLiteral("rowid"), id);
    // Written past the data sets: their cached rows of the table are stale.
    Conn.NoteWrite(Table);
    return int(id);
}
