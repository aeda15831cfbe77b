#pragma once

#include <QString>
#include <QStringList>

namespace db {
class Command;
class Connection;
}

// The database file's tables, as the data-definition statements that make a
// new file, in order: Items, Notes, Contacts, Alarms, Links, Plans.
const QStringList &CreateTableStatements();
// "create index PrimaryIndex on <table> (ID) with primary", same table order.
const QStringList &PrimaryIndexStatements();
// The Plans table alone, which files of the earlier format lack.
const QString &CreatePlansStatement();

// The name a new database file has while it is being made.
QString PartialDatabaseName(const QString &path);

// The connection string the program gives a database file.
QString DatabaseConnectionString(const QString &path);

// Makes a new, empty, encrypted database file at path over tempConnection and
// tempCommand; the program's open database is not touched. Fails, leaving the
// existing file as it was, when path exists. The file is made under
// PartialDatabaseName(path) and takes its name only when complete, so that a
// file cut short (the program killed, the disk full) never has it; what an
// earlier attempt left under that name is cleared first. tempConnection is
// closed afterwards.
void CreateDatabaseFile(db::Connection &tempConnection, db::Command &tempCommand, const QString &path,
                        const QString &key);
