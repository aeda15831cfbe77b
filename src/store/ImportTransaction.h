#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Table.h"

#include <initializer_list>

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
