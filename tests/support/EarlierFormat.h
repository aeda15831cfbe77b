#pragma once

// A database file of the earlier format: no Plans table, and a Contacts
// table without the columns the upgrade adds.
#include "platform/db/Command.h"
#include "platform/db/Connection.h"
#include "store/Schema.h"

#include <QStringList>

inline void MakeEarlierFormatFile(const QString &path, const QString &key, const QStringList &extraStatements = {})
{
    db::Connection connection;
    connection.SetConnectionString(DatabaseConnectionString(path));
    connection.SetKey(key);
    connection.CreateDatabase();
    db::Command command(&connection);
    QStringList statements = CreateTableStatements().mid(0, 5);  // Items .. Links
    QString &contacts = statements[2];
    contacts = contacts.left(contacts.indexOf(QStringLiteral("NamePrefix"))) + QStringLiteral("OwnerID integer)");
    statements += PrimaryIndexStatements().mid(0, 5);
    statements += extraStatements;
    for (const QString &statement : statements) {
        command.SetCommandText(statement);
        command.Execute();
    }
    connection.Close();
}
