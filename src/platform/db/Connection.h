#pragma once

#include "platform/db/FieldDef.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

struct sqlite3;

namespace db {

class DataSet;

// One open database file. Every file is encrypted with Key; opening never
// creates a file, and probes it, so a missing, foreign or wrongly keyed file
// fails to connect with an Exception.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // The page cache: room for the whole Items table of a large file.
    static constexpr int CacheKilobytes = 12 * 1024;

    // "Provider=...; Data Source=<path>": only Data Source is used.
    QString ConnectionString() const { return ConnectionText; }
    void SetConnectionString(const QString &text);
    // Names the file as it is, and the connection string after it. A path may
    // hold ';' and '=' (";Data Source=/other.mdb"): it is never parsed back
    // out of the connection string.
    void SetDataSource(const QString &path);
    QString DataSource() const { return Path; }

    QString Key() const { return DatabaseKey; }
    void SetKey(const QString &key);

    void Open();
    void Close();  // closes the data sets on this connection first
    bool Connected() const { return Db != nullptr; }
    void SetConnected(bool connected);

    // Makes a new, empty, encrypted file at DataSource and stays connected to
    // it. Fails, touching nothing, when a file of that name exists.
    void CreateDatabase();

    // User tables, in the order they were created.
    QStringList GetTableNames() const;
    FieldDefs GetFieldDefs(const QString &table) const;
    // Index names as the definitions gave them, and whether one is primary.
    QStringList GetIndexNames(const QString &table) const;
    bool IsPrimaryIndex(const QString &table, const QString &index) const;

    // Nested transactions; a rollback undoes everything since its BeginTrans.
    int BeginTrans();  // returns the new nesting level
    void CommitTrans();
    void RollbackTrans();
    int TransactionLevel() const { return Level; }
    bool InTransaction() const { return Level > 0; }

    // Runs SQLite text with bound values (no result rows).
    void Execute(const QString &sql, const QVariantList &values = {});

    // Every ID is 32 bits wide: a row just added whose counter went past that
    // is taken out again and the add is refused, so no link ever reads as 0.
    void RefuseKeyPastRange(const QString &table, const QString &keyColumn, qint64 key);

    // Runs work that reads many pages once, such as a large table's keys,
    // through a small page cache, then gives the cache its full size back
    // (empty): the room stays for the pages that are read again.
    void PassOver(const std::function<void()> &work);

    // Raised just before a connection is made, so an owner can supply the key.
    std::function<void(Connection &)> BeforeConnect;

    // For the data-access classes.
    sqlite3 *Handle() const;  // raises when not connected
    // Changes with every write to the table, so cached rows can be checked.
    quint64 DataVersion(const QString &table) const { return Version + TableVersions.value(table.toLower()); }
    void NoteWrite() { ++Version; }
    void NoteWrite(const QString &table) { ++TableVersions[table.toLower()]; }
    void Attach(DataSet *dataSet);
    void Detach(DataSet *dataSet);
    bool HasIndexTable() const;

    // The name of the table that keeps index definitions; never listed.
    static const QString IndexTable;

private:
    void Connect(int openFlags);
    void Disconnect();

    QString ConnectionText;
    QString Path;
    QString DatabaseKey;
    sqlite3 *Db = nullptr;
    int Level = 0;
    quint64 Version = 0;
    QHash<QString, quint64> TableVersions;
    QList<DataSet *> DataSets;
};

// A transaction for one scope: rolled back on the way out unless committed,
// so an error anywhere inside leaves the file as it was.
class Transaction {
public:
    explicit Transaction(Connection &connection) : Conn(connection) { Conn.BeginTrans(); }
    ~Transaction()
    {
        if (Committed)
            return;
        try {
            Conn.RollbackTrans();
        } catch (...) {
            // Already on the way out with an error: that one is reported.
        }
    }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void Commit()
    {
        Conn.CommitTrans();
        Committed = true;
    }

private:
    Connection &Conn;
    bool Committed = false;
};

}  // namespace db
