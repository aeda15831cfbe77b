/*
 * Runs one SELECT and keeps all its rows in memory as a flat vector of cells for the data set to
 * read. Field definitions come from the declared column types of the prepared statement. A
 * snapshot binds named parameters from the Parameters map and filter values to unnamed
 * placeholders, then reads every row.
 */
#include "platform/db/Query.h"

#include "platform/core/Exception.h"
#include "platform/db/Connection.h"
#include "platform/db/Statement.h"

namespace db {

Query::~Query()
{
    Close();
}

void Query::SetSQL(const QString &sql)
{
    Close();
    Text = sql;
}

void Query::SetParameter(const QString &name, const QVariant &value)
{
    Parameters.insert(name, value);
}

FieldDefs Query::ReadFieldDefs()
{
    Statement statement(CheckedConnection().Handle(), Text);
    FieldDefs defs;
    for (int i = 0; i < statement.ColumnCount(); ++i) {
        // primaryKey is passed as false, so an INTEGER key column reads as Integer here, not
        // Counter.
        const QString declared = statement.ColumnDeclaredType(i);
        // A computed column has no declared type; its values keep their own.
        defs.append(declared.isEmpty() ? FieldDef{statement.ColumnName(i), FieldType::Memo, 0}
                                       : FieldDefFromDeclared(statement.ColumnName(i), declared, false));
    }
    if (defs.isEmpty())
        throw Exception(QStringLiteral("The query returns no columns"));
    return defs;
}

void Query::TakeSnapshot(const jet::Condition *filter)
{
    // A filter narrows the query's own rows; its values follow the named ones.
    const QString sql = filter ? QStringLiteral("SELECT * FROM (%1) WHERE %2").arg(Text, filter->Sql) : Text;
    Statement statement(CheckedConnection().Handle(), sql);
    int positional = 0;
    // Indices start at 1; a name missing from Parameters binds a null QVariant, which Bind turns
    // into NULL.
    for (int i = 1; i <= statement.ParameterCount(); ++i) {
        const QString name = statement.ParameterName(i);
        if (!name.isEmpty())
            statement.Bind(i, Parameters.value(name));
        else if (filter && positional < filter->Values.size())
            statement.Bind(i, filter->Values[positional++]);
    }
    ColumnTotal = statement.ColumnCount();
    Cells.clear();
    while (statement.Step())
        for (int c = 0; c < ColumnTotal; ++c)
            Cells.push_back(statement.Column(c));
    // Drops the spare capacity left by growth.
    Cells.shrink_to_fit();
}

void Query::ReleaseSnapshot()
{
    Cells.clear();
    // clear() alone keeps the capacity; shrinking returns the memory.
    Cells.shrink_to_fit();
}

QVariant Query::RowValue(int row, int column)
{
    // Cells are stored row after row: with 3 columns, row 2 column 1 is cell 7.
    return Cells[size_t(row) * size_t(ColumnTotal) + size_t(column)];
}

int Query::FindRow(int column, const QVariant &value, LocateOptions options)
{
    const FieldDef &def = Definitions()[column];
    for (int row = 0; row < RowCount(); ++row) {
        const QVariant cell = RowValue(row, column);
        // NULL matches only NULL.
        if (cell.isNull() || value.isNull()) {
            if (cell.isNull() && value.isNull())
                return row;
            continue;
        }
        // Text compares without regard to case, and loPartialKey matches a prefix, so 'ab' finds
        // 'Abc'.
        if (IsTextType(def.Type) || cell.typeId() == QMetaType::QString) {
            const QString text = cell.toString();
            const QString wanted = value.toString();
            if ((options & loPartialKey) ? text.startsWith(wanted, Qt::CaseInsensitive)
                                         : text.compare(wanted, Qt::CaseInsensitive) == 0)
                return row;
        } else if (cell == value || cell.toDouble() == value.toDouble()) {
            return row;
        }
    }
    return -1;
}

}  // namespace db
