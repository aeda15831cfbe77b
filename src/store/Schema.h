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

// The connection string the program gives a database file.
QString DatabaseConnectionString(const QString &path);

// Makes a new, empty, encrypted database file at path over tempConnection and
// tempCommand; the program's open database is not touched. Fails, leaving the
// existing file as it was, when path exists; a new file that cannot be
// completed is removed. tempConnection is closed afterwards.
void CreateDatabaseFile(db::Connection &tempConnection, db::Command &tempCommand, const QString &path,
                        const QString &key);
