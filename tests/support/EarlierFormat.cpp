/*
 * Builds earlier-format database files for tests by copying frozen files from the test data. The
 * empty one can be rekeyed and given extra statements before it is closed.
 */
#include "support/EarlierFormat.h"

#include "platform/db/Command.h"
#include "platform/db/Connection.h"
#include "support/Files.h"
#include "support/NewDatabase.h"

#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

void MakeEarlierFormatFile(const QString &path, const QString &key, const QStringList &extraStatements)
{
    CopyTestData(QStringLiteral("databases/earlier-format-empty.mdb"), path);
    db::Connection connection;
    ConnectTo(connection, path, EarlierFormatKey);
    // The frozen file is always opened with EarlierFormatKey; a different key rekeys it in place,
    // and if that fails ASSERT_EQ returns before any statement runs.
    if (key != EarlierFormatKey) {
        const QByteArray newKey = key.toUtf8();
        ASSERT_EQ(sqlite3_rekey(connection.Handle(), newKey.constData(), int(newKey.size())), SQLITE_OK);
    }
    db::Command command(&connection);
    // Statements run in the order given, on the rekeyed file, through the same connection.
    for (const QString &statement : extraStatements) {
        command.SetCommandText(statement);
        command.Execute();
    }
    connection.Close();
}

void CopyFilledEarlierFormatFile(const QString &path)
{
    CopyTestData(QStringLiteral("databases/earlier-format.mdb"), path);
}
