#pragma once

#include "platform/db/DataSet.h"

#include <QHash>

namespace db {

// The rows of one SELECT, read whole at Open; read-only. Values come in as
// named parameters (":name" in the text), never as part of the text.
class Query : public DataSet {
public:
    explicit Query(Connection *connection = nullptr) : DataSet(connection) {}
    ~Query() override;

    QString SQL() const { return Text; }
    void SetSQL(const QString &sql);  // closes the query
    void SetParameter(const QString &name, const QVariant &value);
    QVariant Parameter(const QString &name) const { return Parameters.value(name); }
    void ClearParameters() { Parameters.clear(); }

protected:
    FieldDefs ReadFieldDefs() override;
    void TakeSnapshot(const jet::Condition *filter) override;
    void ReleaseSnapshot() override;
    int RowCount() const override { return ColumnTotal ? int(Cells.size() / size_t(ColumnTotal)) : 0; }
    QVariant RowValue(int row, int column) override;
    int FindRow(int column, const QVariant &value, LocateOptions options) override;
    bool CanModify() const override { return false; }
    void UpdateRow(int, const std::vector<QVariant> &, const std::vector<char> &) override {}
    void InsertRow(int, const std::vector<QVariant> &, const std::vector<char> &) override {}
    void DeleteRow(int) override {}

private:
    QString Text;
    QHash<QString, QVariant> Parameters;
    std::vector<QVariant> Cells;  // row after row
    int ColumnTotal = 0;
};

}  // namespace db
