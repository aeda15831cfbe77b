#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Statement.h"
#include "platform/db/Table.h"

#include <QStringList>
#include <QVariantList>
#include <initializer_list>

// Writing the rows of an import: many rows at once, through prepared
// statements, all or nothing.

// Drops a pending edit of each open table and reads its rows again from the
// first, so that they show what the file holds after a write beside them.
void ReloadRows(std::initializer_list<db::Table *> tables);

// Runs write, which adds rows to tables, in one transaction: all of it is
// stored or, on an error, none of it, and the error is thrown on. The open
// tables are read again either way.
template <class Write>
auto WriteInOneTransaction(db::Connection &connection, std::initializer_list<db::Table *> tables, Write write)
{
    try {
        db::Transaction transaction(connection);
        auto result = write();
        transaction.Commit();
        ReloadRows(tables);
        return result;
    } catch (...) {
        ReloadRows(tables);
        throw;
    }
}

// Inserts rows into one table's given columns with a statement prepared once.
class RowInserter {
public:
    RowInserter(db::Connection &connection, const QString &table, const QStringList &columns);

    // The columns' definitions, in the order given.
    const db::FieldDefs &Columns() const { return Definitions; }

    // Values in the columns' order, converted as the data layer stores them;
    // returns the new row's counter.
    int Insert(QVariantList values);

private:
    db::FieldDefs Definitions;
    db::Statement InsertStatement;
    db::Statement LastID;
    db::Connection &Conn;
    QString Table;
};
