#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TDM;
namespace db {
class Connection;
}

// Connects connection to the database file at path with key.
void ConnectTo(db::Connection &connection, const QString &path, const QString &key);

// Makes a new, empty database file of this program at path, encrypted with
// key, and connects the data module to it with no table open.
void OpenNewDatabase(TDM &module, const QString &path, const QString &key);

// The rows a statement reads, each column as text (empty for NULL).
QList<QStringList> QueryRows(db::Connection &connection, const QString &sql);
