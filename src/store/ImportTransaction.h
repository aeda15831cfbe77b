#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Table.h"

#include <initializer_list>

// Drops a pending edit of each open table and reads its rows again, so that
// rows a rollback took away are not shown any more.
void ForgetRolledBackRows(std::initializer_list<db::Table *> tables);

// Runs write, which writes through tables, in one transaction: all of it is
// stored or, on an error, none of it, and the error is thrown on.
template <class Write>
auto WriteInOneTransaction(db::Connection &connection, std::initializer_list<db::Table *> tables, Write write)
{
    try {
        db::Transaction transaction(connection);
        auto result = write();
        transaction.Commit();
        return result;
    } catch (...) {
        ForgetRolledBackRows(tables);
        throw;
    }
}
