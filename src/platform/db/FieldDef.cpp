/*
 * Maps each column kind to the SQLite type text that stores it, reads that text back into a kind,
 * and names kinds in data-definition words. DeclaredType writes an affinity word followed by a
 * marker word. FieldDefFromDeclared checks those exact pairs first, so a kind survives a round
 * trip through the table's definition. Any other declared type falls back to SQLite's affinity
 * rules.
 */
#include "platform/db/FieldDef.h"

#include <QRegularExpression>

namespace db {

bool IsDateType(FieldType type)
{
    return type == FieldType::DateTime || type == FieldType::Date || type == FieldType::Time;
}

bool IsIntegerType(FieldType type)
{
    // Boolean counts as an integer kind because DeclaredType stores it as INTEGER.
    return type == FieldType::Counter || type == FieldType::Integer || type == FieldType::Boolean;
}

bool IsTextType(FieldType type)
{
    return type == FieldType::Text || type == FieldType::Memo;
}

// The first word gives SQLite its storage affinity, the second keeps the
// original kind so that it can be read back from the table's definition.
QString DeclaredType(const FieldDef &def)
{
    switch (def.Type) {
    case FieldType::Counter:
        // FieldDefFromDeclared turns a plain INTEGER back into Counter only when its primaryKey
        // flag is set.
        return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case FieldType::Integer:
        return QStringLiteral("INTEGER");
    case FieldType::Float:
        return QStringLiteral("REAL");
    case FieldType::Text:
        // Size 80 gives TEXT(80), which the sized pattern in FieldDefFromDeclared reads back as
        // Text of size 80.
        return QStringLiteral("TEXT(%1)").arg(def.Size);
    case FieldType::Memo:
        return QStringLiteral("TEXT");
    case FieldType::DateTime:
        return QStringLiteral("REAL DATETIME");
    case FieldType::Date:
        return QStringLiteral("REAL DATE");
    case FieldType::Time:
        return QStringLiteral("REAL TIME");
    case FieldType::Boolean:
        return QStringLiteral("INTEGER YESNO");
    case FieldType::Blob:
        return QStringLiteral("BLOB LONGBINARY");
    }
    return {};
}

FieldDef FieldDefFromDeclared(const QString &name, const QString &declaredType, bool primaryKey)
{
    static const QRegularExpression sized(QStringLiteral("^TEXT\\s*\\(\\s*(\\d+)\\s*\\)$"));
    // simplified() collapses whitespace and toUpper() makes matching case-blind, so "text ( 80 )"
    // still matches the sized pattern.
    const QString decl = declaredType.simplified().toUpper();
    FieldDef def{name, FieldType::Integer, 0};
    // Exact marker pairs come before the substring rules, since INTEGER YESNO contains INT and
    // REAL DATE would otherwise fall to Float. In the fallback, BIGINT gives Integer, VARCHAR
    // gives Memo, an empty type gives Blob and NUMERIC gives Float.
    if (const auto match = sized.match(decl); match.hasMatch()) {
        def.Type = FieldType::Text;
        def.Size = match.captured(1).toInt();
    } else if (decl == QLatin1String("INTEGER"))
        def.Type = primaryKey ? FieldType::Counter : FieldType::Integer;
    else if (decl == QLatin1String("INTEGER YESNO"))
        def.Type = FieldType::Boolean;
    else if (decl == QLatin1String("REAL DATETIME"))
        def.Type = FieldType::DateTime;
    else if (decl == QLatin1String("REAL DATE"))
        def.Type = FieldType::Date;
    else if (decl == QLatin1String("REAL TIME"))
        def.Type = FieldType::Time;
    // Anything else follows SQLite's own affinity rules.
    else if (decl.contains(QLatin1String("INT")))
        def.Type = FieldType::Integer;
    else if (decl.contains(QLatin1String("CHAR")) || decl.contains(QLatin1String("CLOB")) ||
             decl.contains(QLatin1String("TEXT")))
        def.Type = FieldType::Memo;
    else if (decl.contains(QLatin1String("BLOB")) || decl.isEmpty())
        def.Type = FieldType::Blob;
    else
        def.Type = FieldType::Float;
    return def;
}

QString TypeName(const FieldDef &def)
{
    switch (def.Type) {
    case FieldType::Counter:
        return QStringLiteral("counter");
    case FieldType::Integer:
        return QStringLiteral("integer");
    case FieldType::Float:
        return QStringLiteral("double");
    case FieldType::Text:
        // Each word here is one that ParseColumn accepts, so text(80) parses back to the same kind
        // and size.
        return QStringLiteral("text(%1)").arg(def.Size);
    case FieldType::Memo:
        return QStringLiteral("memo");
    case FieldType::DateTime:
        return QStringLiteral("datetime");
    case FieldType::Date:
        return QStringLiteral("date");
    case FieldType::Time:
        return QStringLiteral("time");
    case FieldType::Boolean:
        return QStringLiteral("yesno");
    case FieldType::Blob:
        return QStringLiteral("longbinary");
    }
    return {};
}

}  // namespace db
