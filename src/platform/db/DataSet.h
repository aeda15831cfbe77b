#pragma once

#include "platform/core/DateTime.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDef.h"
#include "platform/db/JetSql.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace db {

class Connection;
class DataSet;
class DataSource;

enum class DataSetState { Inactive, Browse, Edit, Insert };

// Locate options; the empty set means an exact match. Text is always compared
// without regard to case, as the older engine does.
enum LocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
using LocateOptions = int;

// The cursor shared by Table and Query: a static snapshot of the rows taken
// at Open, navigated by position; a pending edit is posted when the cursor
// moves, as the older engine's static cursor does.
class DataSet {
public:
    explicit DataSet(Connection *connection = nullptr);
    virtual ~DataSet();
    DataSet(const DataSet &) = delete;
    DataSet &operator=(const DataSet &) = delete;

    Connection *GetConnection() const { return Conn; }
    void SetConnection(Connection *connection);

    void Open();
    void Close();  // a pending edit is discarded
    bool Active() const { return CurrentState != DataSetState::Inactive; }
    void SetActive(bool active);
    DataSetState State() const { return CurrentState; }

    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);  // returns how far the cursor moved
    bool Eof() const { return AtEof; }
    bool Bof() const { return AtBof; }
    bool IsEmpty() const;
    int RecordCount() const;
    int RecNo() const;  // from 1; 0 when empty or inserting
    void SetRecNo(int recNo);
    bool Locate(const QString &fieldName, const QVariant &value, LocateOptions options = 0);
    // The record numbers, ascending, of the rows that may meet an SQLite
    // condition on the fields: every row that meets it, and perhaps others,
    // so a reader still checks each. A table asks the file and reads only
    // those rows; a query answers every row.
    std::vector<int> RecNosMeeting(const jet::Condition &condition);

    void Edit();    // on an empty data set this inserts
    void Insert();  // a new row before the current one
    void Append();  // a new row at the end
    void Post();    // the posted row stays current; a new row's counter is readable
    void Cancel();
    void Delete();  // the next row becomes current, or the last one
    bool Modified() const { return IsModified; }
    void CheckBrowseMode();  // posts a modified edit, cancels an unmodified one
    // Posts an edit in progress before a window moves on; an insert is left
    // to whoever began it, and an inactive data set is passed over.
    void PostPendingEdit();

    void Requery();  // takes a new snapshot and goes to the first row
    void Refresh();  // rereads the rows of the snapshot

    QString Filter() const { return FilterText; }
    void SetFilter(const QString &filter);
    bool Filtered() const { return FilterOn; }
    void SetFiltered(bool filtered);

    int FieldCount() const { return int(FieldList.size()); }
    Field *Fields(int index) const;
    Field *FieldByName(const QString &name) const;  // raises when there is none
    Field *FindField(const QString &name) const;    // null when there is none

    void DisableControls();
    void EnableControls();

    std::function<void(DataSet &)> AfterInsert;
    std::function<void(DataSet &)> AfterPost;
    std::function<void(DataSet &)> BeforeDelete;
    std::function<void(DataSet &)> AfterDelete;
    std::function<void(DataSet &)> AfterScroll;

    // For Field, DataSource and Connection.
    QVariant CurrentValue(int column);
    bool CurrentIsNull(int column);
    void SetCurrentValue(int column, const QVariant &value);
    void AddDataSource(DataSource *source);
    void RemoveDataSource(DataSource *source);
    void ConnectionGone();

protected:
    virtual FieldDefs ReadFieldDefs() = 0;
    virtual void TakeSnapshot(const jet::Condition *filter) = 0;
    virtual void ReleaseSnapshot() = 0;
    virtual int RowCount() const = 0;
    virtual QVariant RowValue(int row, int column) = 0;
    virtual bool RowIsNull(int row, int column) { return RowValue(row, column).isNull(); }
    virtual int FindRow(int column, const QVariant &value, LocateOptions options) = 0;
    // The rows (from 0), ascending, that may meet the condition.
    virtual std::vector<int> RowsMeeting(const jet::Condition &condition);
    virtual bool CanModify() const { return true; }
    virtual void UpdateRow(int row, const std::vector<QVariant> &values, const std::vector<char> &changed) = 0;
    virtual void InsertRow(int position, const std::vector<QVariant> &values, const std::vector<char> &changed) = 0;
    virtual void DeleteRow(int row) = 0;
    virtual void ForgetRows() {}
    virtual void CurrentRowChanged() {}

    Connection &CheckedConnection() const;
    void CheckActive() const;
    const FieldDefs &Definitions() const { return Defs; }
    int CurrentRow() const { return Cur; }

private:
    void SnapshotAndFirst();
    void BeginInsert(int position);
    void CheckModifiable() const;
    void CheckTextLimits() const;
    void Scrolled();
    void SetState(DataSetState state);
    void NotifyDataChanged();
    void NotifyFieldChanged(Field *field);
    void UpdateRecord();
    void Fire(const std::function<void(DataSet &)> &event);

    Connection *Conn = nullptr;
    DataSetState CurrentState = DataSetState::Inactive;
    FieldDefs Defs;
    std::vector<Field *> FieldList;
    QHash<QString, std::shared_ptr<Field>> FieldsByName;  // lower-case name; kept across Close
    int Cur = -1;
    bool AtBof = true;
    bool AtEof = true;
    std::vector<QVariant> Buffer;
    std::vector<char> Loaded;
    std::vector<char> Changed;
    bool IsModified = false;
    int InsertPosition = 0;
    int RowBeforeInsert = -1;
    QString FilterText;
    bool FilterOn = false;
    int ControlsDisabled = 0;
    std::vector<DataSource *> Sources;
};

}  // namespace db
