/*
 * Converts values between what callers pass and the form each field type is stored in, and gives
 * Field its typed getters and setters over the owning data set's current row. Setters pass every
 * value through ConvertForField before SetCurrentValue, so integers are stored as qint64, Booleans
 * as 0 or 1, dates and floats as floating-point numbers, and blobs as bytes. Getters read through
 * Readable, so a stored value that cannot be converted reads as null. Blob contents can be loaded
 * from a file and saved to one.
 */
#include "platform/db/Field.h"

#include "platform/core/Exception.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"

#include <sqlcipher/sqlite3.h>

#include <QFile>
#include <cmath>
#include <limits>

namespace db {

namespace {

[[noreturn]] void NotValid(const QString &text, const char *kind)
{
    throw Exception(QStringLiteral("'%1' is not a valid %2 value").arg(text, QLatin1String(kind)));
}

// Bool counts as a number, so true converts to 1.
bool IsNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

QString TextOf(const QVariant &value)
{
    return value.typeId() == QMetaType::QByteArray ? QString::fromUtf8(value.toByteArray()) : value.toString();
}

qint64 ToInteger(const QVariant &value)
{
    if (value.isNull())
        return 0;
    // Rounds half away from zero: 2.5 gives 3 and -2.5 gives -3.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return qint64(std::llround(value.toDouble()));
    if (IsNumber(value))
        return value.toLongLong();
    // Text is trimmed first: " 42 " gives 42, while "4.2" raises.
    const QString text = TextOf(value).trimmed();
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    if (!ok)
        NotValid(text, "integer");
    return number;
}

double ToFloat(const QVariant &value)
{
    if (value.isNull())
        return 0;
    if (IsNumber(value))
        return value.toDouble();
    const QString text = TextOf(value).trimmed();
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok)
        NotValid(text, "floating-point");
    return number;
}

bool ToBoolean(const QVariant &value)
{
    if (value.isNull())
        return false;
    if (IsNumber(value))
        return value.toDouble() != 0;
    const QString text = TextOf(value).trimmed();
    // Only these texts are accepted, in any case for the words; "yes" raises.
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1") ||
        text == QLatin1String("-1"))
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0"))
        return false;
    NotValid(text, "Boolean");
}

}  // namespace

QVariant ConvertForField(const FieldDef &def, const QVariant &value)
{
    if (value.isNull())
        return {};
    // An empty string clears a number, Boolean or date column, but stays empty text in a text
    // column.
    const bool emptyText = value.typeId() == QMetaType::QString && value.toString().isEmpty();
    switch (def.Type) {
    case FieldType::Counter:
    case FieldType::Integer: {
        if (emptyText)
            return {};
        const qint64 number = ToInteger(value);
        // Also applies to counters: 3000000000 raises.
        if (number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max())
            throw Exception(QStringLiteral("The value %1 is out of range for %2").arg(number).arg(def.Name));
        return number;
    }
    case FieldType::Boolean:
        if (emptyText)
            return {};
        return qint64(ToBoolean(value));
    case FieldType::Float:
    case FieldType::DateTime:
    case FieldType::Date:
    case FieldType::Time:
        if (emptyText)
            return {};
        return ToFloat(value);
    case FieldType::Text:
    case FieldType::Memo:
        if (value.typeId() == QMetaType::Bool)
            return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        return TextOf(value);
    case FieldType::Blob:
        return value.typeId() == QMetaType::QByteArray ? value : QVariant(TextOf(value).toUtf8());
    }
    // Reached only for a type outside the cases above, which is passed through unchanged.
    return value;
}

namespace {

// A damaged file may hold text in a number column. Such a value reads as
// empty: one bad cell must not fail every reader of the row.
QVariant Readable(const FieldDef &def, const QVariant &stored)
{
    if (stored.isNull() || IsTextType(def.Type) || def.Type == FieldType::Blob)
        return stored;
    try {
        // The conversion is only a test: the stored value itself is returned. An Integer cell
        // holding "abc" reads as null.
        return ConvertForField(def, stored).isNull() ? QVariant() : stored;
    } catch (const Exception &) {
        return {};
    }
}

}  // namespace

bool Field::IsNull() const
{
    // Text and blob nulls are asked of the data set, which a derived class may answer without
    // reading the value. Other types go through Value, so an unreadable number counts as null.
    if (IsTextType(Def.Type) || Def.Type == FieldType::Blob)
        return Owner->CurrentIsNull(Position);
    return Value().isNull();
}

QVariant Field::Value() const
{
    return Readable(Def, Owner->CurrentValue(Position));
}

QString Field::AsString() const
{
    const QVariant value = Value();
    if (value.isNull())
        return {};
    // Booleans are stored as 0 or 1 and are shown as True or False.
    if (Def.Type == FieldType::Boolean)
        return ToBoolean(value) ? QStringLiteral("True") : QStringLiteral("False");
    if (value.typeId() == QMetaType::Double)
        // The digits a double holds for certain: more would show its binary noise.
        return QString::number(value.toDouble(), 'g', std::numeric_limits<double>::digits10);
    return TextOf(value);
}

int32_t Field::AsInteger() const
{
    // A double such as 3e9 rounds to a 64-bit number and then fails the 32-bit check.
    const qint64 value = ToInteger(Value());
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        throw Exception(QStringLiteral("The value %1 of %2 is out of range").arg(value).arg(Def.Name));
    return int32_t(value);
}

double Field::AsFloat() const
{
    return ToFloat(Value());
}

TDateTime Field::AsDateTime() const
{
    return ToFloat(Value());
}

bool Field::AsBoolean() const
{
    return ToBoolean(Value());
}

QByteArray Field::AsBytes() const
{
    const QVariant value = Value();
    if (value.isNull())
        return {};
    // Anything but bytes becomes the UTF-8 of AsString, so a Boolean gives "True".
    return value.typeId() == QMetaType::QByteArray ? value.toByteArray() : AsString().toUtf8();
}

void Field::SetValue(const QVariant &value)
{
    Owner->SetCurrentValue(Position, ConvertForField(Def, value));
}

void Field::SetAsString(const QString &value)
{
    // An empty string clears a number or date field rather than raising.
    SetValue(value);
}

void Field::SetAsInteger(int32_t value)
{
    SetValue(qint64(value));
}

void Field::SetAsFloat(double value)
{
    SetValue(value);
}

void Field::SetAsDateTime(TDateTime value)
{
    SetValue(value);
}

void Field::SetAsBoolean(bool value)
{
    SetValue(value);
}

void Field::SetAsBytes(const QByteArray &value)
{
    SetValue(value);
}

void Field::Clear()
{
    // Clears every field type, text included, to null.
    SetValue(QVariant());
}

void Field::LoadFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open file \"%1\": %2").arg(path, file.errorString()));
    // Refused before it is read: a file the database cannot hold would only
    // take the memory and the time to be turned down afterwards.
    const qint64 limit = Owner->GetConnection() && Owner->GetConnection()->Connected()
                             ? sqlite3_limit(Owner->GetConnection()->Handle(), SQLITE_LIMIT_LENGTH, -1)
                             : std::numeric_limits<qint64>::max();
    // Passing -1 to sqlite3_limit reads the limit without changing it. With no open connection,
    // nothing is refused before the read.
    if (file.size() > limit)
        throw Exception(QStringLiteral("The file \"%1\" is too large to store: %2 bytes, at most %3")
                            .arg(path)
                            .arg(file.size())
                            .arg(limit));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Exception(QStringLiteral("Cannot read file \"%1\": %2").arg(path, file.errorString()));
    SetAsBytes(bytes);
}

void Field::SaveToFile(const QString &path) const
{
    QFile file(path);
    // WriteOnly truncates an existing file, and a null field writes an empty file.
    if (!file.open(QIODevice::WriteOnly) || file.write(AsBytes()) < 0 || !file.flush())
        throw Exception(QStringLiteral("Cannot write file \"%1\": %2").arg(path, file.errorString()));
}

}  // namespace db
