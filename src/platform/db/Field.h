#pragma once

#include "platform/core/DateTime.h"
#include "platform/db/FieldDef.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <cstdint>

namespace db {

class DataSet;

// One column of a data set's current row.
class Field {
public:
    Field(DataSet *owner, int position, const FieldDef &def) : Owner(owner), Position(position), Def(def) {}

    const QString &FieldName() const { return Def.Name; }
    FieldType DataType() const { return Def.Type; }
    int Size() const { return Def.Size; }
    const FieldDef &Definition() const { return Def; }

    bool IsNull() const;
    QVariant Value() const;    // null QVariant for NULL
    QString AsString() const;  // "" for NULL; blobs as UTF-8 text; yes/no as "True"/"False"
    int32_t AsInteger() const;
    double AsFloat() const;
    TDateTime AsDateTime() const;
    bool AsBoolean() const;
    QByteArray AsBytes() const;

    // The data set must be in edit or insert state.
    void SetValue(const QVariant &value);
    void SetAsString(const QString &value);
    void SetAsInteger(int32_t value);
    void SetAsFloat(double value);
    void SetAsDateTime(TDateTime value);
    void SetAsBoolean(bool value);
    void SetAsBytes(const QByteArray &value);
    void Clear();
    void LoadFromFile(const QString &path);
    void SaveToFile(const QString &path) const;

private:
    friend class DataSet;
    DataSet *Owner;
    int Position;
    FieldDef Def;
};

// A value converted to the storage form of a column; raises when it does not fit.
QVariant ConvertForField(const FieldDef &def, const QVariant &value);

}  // namespace db
