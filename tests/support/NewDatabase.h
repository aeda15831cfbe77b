#pragma once

#include <QString>

class TDM;
namespace db {
class Connection;
}

// Connects connection to the database file at path with key.
void ConnectTo(db::Connection &connection, const QString &path, const QString &key);

// Makes a new, empty database file of this program at path, encrypted with
// key, and connects the data module to it with no table open.
void OpenNewDatabase(TDM &module, const QString &path, const QString &key);
