/*
 * Cancels pending edits and requeries each active table, skipping closed ones, after a write.
 */
#include "store/ImportTransaction.h"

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
