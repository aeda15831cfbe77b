#pragma once

#include "platform/db/DataSet.h"
#include "platform/db/Statement.h"

#include <deque>
#include <memory>

namespace db {

// All rows of one table, in key order, as a static cursor. Open reads only
// the keys; rows are fetched in small blocks as the cursor reaches them, and
// long binary values only for the current row, so a table of 100,000 rows
// opens fast and holds memory proportional to its keys.
class Table : public DataSet {
public:
    explicit Table(Connection *connection = nullptr) : DataSet(connection) {}
    ~Table() override;

    QString TableName() const { return Name; }
    void SetTableName(const QString &name);

protected:
    FieldDefs ReadFieldDefs() override;
    void TakeSnapshot(const jet::Condition *filter) override;
    void ReleaseSnapshot() override;
    int RowCount() const override { return int(Keys.size()); }
    QVariant RowValue(int row, int column) override;
    bool RowIsNull(int row, int column) override;
    int FindRow(int column, const QVariant &value, LocateOptions options) override;
    std::vector<int> RowsMeeting(const jet::Condition &condition) override;
    void UpdateRow(int row, const std::vector<QVariant> &values, const std::vector<char> &changed) override;
    void InsertRow(int position, const std::vector<QVariant> &values, const std::vector<char> &changed) override;
    void DeleteRow(int row) override;
    void ForgetRows() override;
    void CurrentRowChanged() override;

private:
    // Non-blob values of one row; a blob column holds its length, or null.
    using Row = std::vector<QVariant>;

    const Row &CachedRow(int row);
    void FetchBlock(int row);
    Row ReadRow(const Statement &query) const;  // from the key and the columns of SelectedColumns
    void EvictOldRows(qint64 keep);
    void KeepLongest(const std::vector<int> &rows);
    int FindKey(qint64 key) const;
    void DropStaleCache();
    void Forget(qint64 key);
    void NoteOwnWrite(qint64 key);
    QString QuotedTable() const;

    QString Name;
    int KeyColumn = -1;  // the counter column; the rowid when there is none
    std::vector<qint64> Keys;
    // Whether Keys ascend, as they are read, until an insert between rows
    // breaks it: while they do, a key is found by halving.
    bool KeysAscending = true;
    QHash<qint64, Row> Rows;
    std::deque<qint64> RowOrder;        // oldest first, for eviction
    QHash<int, QVariant> CurrentBlobs;  // long binary values of the current row
    qint64 CurrentBlobKey = 0;
    quint64 CacheVersion = 0;
    QString SelectedColumns;  // the key, then every column; a blob's length
    std::unique_ptr<Statement> BlockQuery;
};

}  // namespace db
