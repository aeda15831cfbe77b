#pragma once

#include "platform/core/DateTime.h"
#include "store/Datamodule.h"
#include "support/NewDatabase.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// A data module on a new database file with the Items, Contacts, Notes and
// Links tables open, and a fixed clock.
class ImportDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        OpenNewDatabase(Module, Path, QStringLiteral("import key"));
        for (db::Table *table : {&Module.ItemsTable, &Module.ContactsTable, &Module.NotesTable, &Module.LinksTable})
            table->Open();
        DateTime::SetClock([] { return QDateTime(QDate(2026, 3, 5), QTime(17, 4, 9)); });
    }
    void TearDown() override { DateTime::SetClock(nullptr); }

    db::Field *Item(const char *name) { return Module.ItemsTable.FieldByName(QLatin1String(name)); }

    QTemporaryDir Dir;
    QString Path = Dir.filePath(QStringLiteral("import.mdb"));
    TDM Module;
};
