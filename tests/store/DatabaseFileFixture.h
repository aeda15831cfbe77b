#pragma once

#include "platform/db/Command.h"
#include "platform/db/Connection.h"
#include "platform/db/Statement.h"
#include "store/Schema.h"
#include "support/Files.h"
#include "support/NewDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A folder with one database file of this program holding a few items, some
// with large comments so that deleting them leaves free space in the file.
class DatabaseFileFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        db::Connection connection;
        db::Command command;
        CreateDatabaseFile(connection, command, Path, Key);
        Connect(connection, Path);
        for (int i = 1; i <= 40; ++i)
            connection.Execute(QStringLiteral("INSERT INTO Items(Title, Mode, OwnerID, Comment) VALUES (?, 2, 0, ?)"),
                               {QStringLiteral("Contact%1").arg(i), QByteArray(20000, char('a' + i % 26))});
        connection.Execute(QStringLiteral("DELETE FROM Items WHERE ID > 10"));
    }

    void Connect(db::Connection &connection, const QString &path, const QString &key = Key) const
    {
        ConnectTo(connection, path, key);
    }

    QStringList Titles(const QString &path) const
    {
        db::Connection connection;
        Connect(connection, path);
        db::Statement titles(connection.Handle(), QStringLiteral("SELECT Title FROM Items ORDER BY ID"));
        QStringList result;
        while (titles.Step())
            result.append(titles.ColumnText(0));
        return result;
    }

    QStringList FilesIn(const QString &folder) const
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    inline static const QString Key = QStringLiteral("file test key");
    QTemporaryDir Dir;
    // Where the work files in progress are recorded.
    QTemporaryDir Settings;
    QString Path = Dir.filePath(QStringLiteral("sample.mdb"));
};
