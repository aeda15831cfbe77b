#include "support/NewDatabase.h"

#include "platform/db/Connection.h"
#include "store/Datamodule.h"
#include "store/Schema.h"

void ConnectTo(db::Connection &connection, const QString &path, const QString &key)
{
    connection.SetConnectionString(DatabaseConnectionString(path));
    connection.SetKey(key);
    connection.Open();
}

void OpenNewDatabase(TDM &module, const QString &path, const QString &key)
{
    CreateDatabaseFile(module.TempConnection, module.TempCommand, path, key);
    module.DatabaseKey = key;
    module.Connection.SetConnectionString(DatabaseConnectionString(path));
    module.Connection.Open();
}
