#pragma once

#include <QByteArrayView>
#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

// One prepared SQLite statement. Values always travel as bound parameters.
class Statement {
public:
    Statement(sqlite3 *handle, const QString &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Parameters count from 1; a null QVariant binds NULL.
    void Bind(int index, const QVariant &value);
    void BindAll(const QVariantList &values);
    int ParameterCount() const;
    QString ParameterName(int index) const;  // without its ':' or '@'

    bool Step();  // true while a row is available
    void Reset();
    void Execute(const QVariantList &values = {});  // bind, run to the end, reset

    int ColumnCount() const;
    QString ColumnName(int column) const;
    QString ColumnDeclaredType(int column) const;
    QVariant Column(int column) const;  // by storage class; NULL as a null QVariant
    qint64 ColumnInt64(int column) const;
    QString ColumnText(int column) const;  // empty for NULL
    // The column's bytes as stored (UTF-8 for text), valid until the next
    // Step, Reset or column call on this column; empty for NULL.
    QByteArrayView ColumnBytes(int column) const;
    bool ColumnIsNull(int column) const;

private:
    [[noreturn]] void Fail() const;

    sqlite3 *Handle;
    sqlite3_stmt *Stmt = nullptr;
};

// Raises the connection's last error as an Exception.
[[noreturn]] void RaiseError(sqlite3 *handle);

}  // namespace db
