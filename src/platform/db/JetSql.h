#pragma once

#include "platform/db/FieldDef.h"

#include <QString>
#include <QStringList>
#include <QVariant>

// Reading the data-definition statements and filter texts the program writes
// in the older engine's dialect, and turning them into SQLite.
namespace db::jet {

// One recognised data-definition statement.
struct Definition {
    enum Kind { None, CreateTable, CreateIndex, AddColumns, DropTable, DropIndex };
    Kind What = None;
    QString Table;
    FieldDefs Columns;  // CreateTable, AddColumns
    QString Index;      // CreateIndex, DropIndex
    QStringList IndexColumns;
    bool Primary = false;  // "with primary"
    bool Unique = false;
};

// Parses a data-definition statement; What stays None for anything else.
// Raises an Exception on a malformed or unsupported definition.
Definition ParseDefinition(const QString &text);

// SQLite text for a column definition: quoted name and declared type.
QString ColumnSql(const FieldDef &def);
QString QuoteName(const QString &name);

// A filter such as "ID=5" or "Mode=2 AND Title='a b'" as an SQLite condition
// with '?' placeholders; field names are checked against fields.
struct Condition {
    QString Sql;
    QVariantList Values;
};
Condition ParseFilter(const QString &filter, const FieldDefs &fields);

// The collation that compares text without regard to case, as the older
// engine's text comparisons do.
inline constexpr const char *NoCaseCollation = "JETNOCASE";

}  // namespace db::jet
