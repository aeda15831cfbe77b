#pragma once

#include <QList>
#include <QString>

namespace db {

// Column kinds as the database-definition words name them.
enum class FieldType {
    Counter,   // auto-numbered 32-bit key
    Integer,   // 32-bit signed
    Float,     // double
    Text,      // text with a character limit (Size)
    Memo,      // text without a limit
    DateTime,  // day number with the time as fraction
    Date,
    Time,
    Boolean,
    Blob,
};

struct FieldDef {
    QString Name;
    FieldType Type = FieldType::Integer;
    int Size = 0;  // character limit of Text columns, 0 otherwise
};

using FieldDefs = QList<FieldDef>;

bool IsDateType(FieldType type);
bool IsIntegerType(FieldType type);  // Counter, Integer, Boolean
bool IsTextType(FieldType type);     // Text, Memo

// The declared SQLite type that stores a column of this kind, and back.
QString DeclaredType(const FieldDef &def);
FieldDef FieldDefFromDeclared(const QString &name, const QString &declaredType, bool primaryKey);

// The data-definition word for a kind, as a test or a message shows it.
QString TypeName(const FieldDef &def);

}  // namespace db
