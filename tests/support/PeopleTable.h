#pragma once

#include "platform/db/Command.h"
#include "platform/db/Connection.h"
#include "platform/db/Table.h"
#include "support/Files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

inline const QString TestKey = QStringLiteral("test key");

inline QString ConnectionStringFor(const QString &path)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0; Data Source=") + path;
}

// A temporary folder and a connection to a new file in it, with the small
// People table that holds one column of every kind.
class DbFixture : public ::testing::Test {
protected:
    QString PathOf(const QString &name) const { return Dir.filePath(name); }

    void Connect(db::Connection &connection, const QString &path, const QString &key = TestKey)
    {
        connection.SetConnectionString(ConnectionStringFor(path));
        connection.SetKey(key);
        connection.Open();
    }

    // A new file holding one table of every kind of column.
    void CreateSampleFile()
    {
        Path = PathOf(QStringLiteral("sample.mdb"));
        Conn.SetConnectionString(ConnectionStringFor(Path));
        Conn.SetKey(TestKey);
        Conn.CreateDatabase();
        Run(QStringLiteral("create table People([ID] counter, Name text(10), Age integer, Born datetime, "
                           "Day date, At time, Active yesno, Photo longbinary, Score double, Remarks memo)"));
        Run(QStringLiteral("create index PrimaryIndex on People (ID) with primary"));
    }

    void Run(const QString &statement)
    {
        db::Command command(&Conn);
        command.SetCommandText(statement);
        command.Execute();
    }

    // Appends people named after the given texts.
    void AddPeople(db::Table &table, const QStringList &names)
    {
        for (const QString &name : names) {
            table.Append();
            table.FieldByName(QStringLiteral("Name"))->SetAsString(name);
            table.Post();
        }
    }

    QStringList NamesInOrder(db::Table &table)
    {
        QStringList names;
        for (table.First(); !table.Eof(); table.Next())
            names.append(table.FieldByName(QStringLiteral("Name"))->AsString());
        return names;
    }

    QTemporaryDir Dir;
    QString Path;
    db::Connection Conn;
};
