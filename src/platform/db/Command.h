#pragma once

#include <QString>
#include <QVariant>

namespace db {

class Connection;

// Runs one statement on a connection. The older engine's data-definition
// statements ("create table T(ID counter, Name text(40))", "create index
// PrimaryIndex on T (ID) with primary", "alter table T add C1 integer, C2
// date", "drop table T", "drop index I on T") are translated here; any other
// text is passed to SQLite as it stands, with its values bound.
class Command {
public:
    explicit Command(Connection *connection = nullptr) : Conn(connection) {}

    Connection *GetConnection() const { return Conn; }
    void SetConnection(Connection *connection) { Conn = connection; }
    QString CommandText() const { return Text; }
    void SetCommandText(const QString &text) { Text = text; }

    // Each statement is atomic: a failure changes nothing.
    void Execute(const QVariantList &values = {});

private:
    Connection *Conn;
    QString Text;
};

}  // namespace db
