/*
 * Database helpers for tests. OpenNewDatabase has CreateDatabaseFile build the file through the
 * module's temporary connection and command, then stores the key on the module and opens its main
 * connection on that path. QueryRows steps a statement to its end and keeps every column of each
 * row as text.
 */
#include "support/NewDatabase.h"

#include "platform/db/Connection.h"
#include "platform/db/Statement.h"
#include "store/Datamodule.h"
#include "store/Schema.h"

void ConnectTo(db::Connection &connection, const QString &path, const QString &key)
{
    connection.SetDataSource(path);
    connection.SetKey(key);
    connection.Open();
}

void OpenNewDatabase(TDM &module, const QString &path, const QString &key)
{
    CreateDatabaseFile(module.TempConnection, module.TempCommand, path, key);
    module.DatabaseKey = key;
    module.Connection.SetDataSource(path);
    module.Connection.Open();
}

QList<QStringList> QueryRows(db::Connection &connection, const QString &sql)
{
    db::Statement statement(connection.Handle(), sql);
    QList<QStringList> rows;
    while (statement.Step()) {
        QStringList row;
        for (int column = 0; column < statement.ColumnCount(); ++column)
            row.append(statement.ColumnText(column));
        rows.append(row);
    }
    return rows;
}
