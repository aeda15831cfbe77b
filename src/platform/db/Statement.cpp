/*
 * Wraps one prepared SQLite statement on a connection handle. The constructor prepares exactly one
 * statement. Bind maps QVariant types onto SQLite storage classes, Step walks the result rows, and
 * the Column readers turn the current row back into Qt types. Errors raise an Exception with
 * SQLite's message, and Reset makes the statement reusable.
 */
#include "platform/db/Statement.h"

#include "platform/core/Exception.h"

#include <sqlcipher/sqlite3.h>

namespace db {

void RaiseError(sqlite3 *handle)
{
    // The message is the connection's most recent error, so this must follow the failing call
    // directly.
    throw Exception(QString::fromUtf8(sqlite3_errmsg(handle)));
}

Statement::Statement(sqlite3 *handle, const QString &sql) : Handle(handle)
{
    const QByteArray text = sql.toUtf8();
    const char *tail = nullptr;
    // The byte length is passed, so no terminator is needed; tail points just past the first
    // statement.
    if (sqlite3_prepare_v2(Handle, text.constData(), int(text.size()), &Stmt, &tail) != SQLITE_OK)
        Fail();
    // One statement per text: a second one would run unseen.
    if (!QByteArray(tail).trimmed().isEmpty() && QByteArray(tail).trimmed() != ";") {
        // Finalized here because a constructor that throws never runs the destructor.
        sqlite3_finalize(Stmt);
        throw Exception(QStringLiteral("Only one statement may be given: \"%1\"").arg(sql));
    }
    // Prepare succeeds with a null statement when the text holds only whitespace or comments.
    if (!Stmt)
        throw Exception(QStringLiteral("No statement was given"));
}

Statement::~Statement()
{
    sqlite3_finalize(Stmt);
}

void Statement::Fail() const
{
    RaiseError(Handle);
}

void Statement::Bind(int index, const QVariant &value)
{
    int rc = SQLITE_OK;
    if (value.isNull())
        rc = sqlite3_bind_null(Stmt, index);
    else {
        // bool binds as 0 or 1; every integer type goes in as a 64-bit integer.
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            rc = sqlite3_bind_int64(Stmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(Stmt, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, since the local array is freed when
            // this case ends.
            rc = sqlite3_bind_blob64(Stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        // Strings and all remaining types are bound as their toString() text in UTF-8.
        default: {
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text64(Stmt, index, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
        }
        }
    }
    // A failed bind leaves the connection's last error as it was ("not an
    // error"): its own code says what went wrong.
    if (rc != SQLITE_OK)
        throw Exception(QString::fromUtf8(sqlite3_errstr(rc)));
}

void Statement::BindAll(const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        Bind(i + 1, values[i]);
}

int Statement::ParameterCount() const
{
    return sqlite3_bind_parameter_count(Stmt);
}

QString Statement::ParameterName(int index) const
{
    const char *name = sqlite3_bind_parameter_name(Stmt, index);
    // The prefix character is skipped, so ":id" gives "id"; an unnamed '?' has no name and gives
    // an empty string.
    return name ? QString::fromUtf8(name + 1) : QString();
}

bool Statement::Step()
{
    const int rc = sqlite3_step(Stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    sqlite3_reset(Stmt);
    Fail();
}

void Statement::Reset()
{
    sqlite3_reset(Stmt);
    // Bindings go back to NULL, so a reused statement keeps no values from the previous run.
    sqlite3_clear_bindings(Stmt);
}

void Statement::Execute(const QVariantList &values)
{
    BindAll(values);
    // Any result rows are stepped over and discarded.
    while (Step()) {
    }
    Reset();
}

int Statement::ColumnCount() const
{
    return sqlite3_column_count(Stmt);
}

QString Statement::ColumnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(Stmt, column));
}

QString Statement::ColumnDeclaredType(int column) const
{
    const char *type = sqlite3_column_decltype(Stmt, column);
    return type ? QString::fromUtf8(type) : QString();
}

QVariant Statement::Column(int column) const
{
    switch (sqlite3_column_type(Stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(Stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(Stmt, column));
    case SQLITE_TEXT:
        // column_text is called before column_bytes, so the count is the length of the UTF-8 text.
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(Stmt, column)),
                                          sqlite3_column_bytes(Stmt, column)));
    case SQLITE_BLOB: {
        const void *data = sqlite3_column_blob(Stmt, column);
        return QVariant(QByteArray(static_cast<const char *>(data), sqlite3_column_bytes(Stmt, column)));
    }
    default:
        return QVariant();
    }
}

QString Statement::ColumnText(int column) const
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(Stmt, column));
    // A NULL value gives a null QString, distinct from an empty one.
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(Stmt, column)) : QString();
}

QByteArrayView Statement::ColumnBytes(int column) const
{
    const auto *bytes = static_cast<const char *>(sqlite3_column_blob(Stmt, column));
    // The view points into SQLite's memory and stays valid only until the next Step, Reset or
    // destruction.
    return bytes ? QByteArrayView(bytes, sqlite3_column_bytes(Stmt, column)) : QByteArrayView();
}

qint64 Statement::ColumnInt64(int column) const
{
    return sqlite3_column_int64(Stmt, column);
}

bool Statement::ColumnIsNull(int column) const
{
    return sqlite3_column_type(Stmt, column) == SQLITE_NULL;
}

}  // namespace db
