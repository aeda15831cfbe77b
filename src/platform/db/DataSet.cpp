/*
 * Holds the cursor logic that Table and Query share over a snapshot their own overrides take, read
 * and write. The cursor is the index Cur plus the Bof and Eof flags. An edit or insert collects
 * values in Buffer, with Loaded and Changed flags per column, until Post passes them to UpdateRow
 * or InsertRow. Every move and requery first goes through CheckBrowseMode, so a pending edit is
 * posted or dropped before the rows under it change. State, data and field changes are signalled
 * to the attached DataSources unless DisableControls holds them back.
 */
#include "platform/db/DataSet.h"

#include "platform/core/Exception.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"

#include <algorithm>
#include <numeric>

namespace db {

DataSet::DataSet(Connection *connection)
{
    SetConnection(connection);
}

// Close comes first, while the connection is still known. The loop walks a copy because
// SetDataSet(nullptr) calls back into RemoveDataSource, which erases from Sources.
DataSet::~DataSet()
{
    Close();
    if (Conn)
        Conn->Detach(this);
    for (DataSource *source : std::vector<DataSource *>(Sources))
        source->SetDataSet(nullptr);
}

// The snapshot belongs to the old connection, so it is closed before the switch, and the old
// connection's Detach comes before the new one's Attach.
void DataSet::SetConnection(Connection *connection)
{
    if (Conn == connection)
        return;
    Close();
    if (Conn)
        Conn->Detach(this);
    Conn = connection;
    if (Conn)
        Conn->Attach(this);
}

// Unlike SetConnection, this drops the pointer without calling Detach.
void DataSet::ConnectionGone()
{
    Close();
    Conn = nullptr;
}

Connection &DataSet::CheckedConnection() const
{
    if (!Conn)
        throw Exception(QStringLiteral("The data set has no connection"));
    return *Conn;
}

void DataSet::CheckActive() const
{
    if (!Active())
        throw Exception(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

// Field objects are kept by lower-case name across Close and Open, so Field pointers taken earlier
// stay usable. A name no longer in the definitions keeps its entry, but FindField no longer
// returns it. State is set straight to Browse before the snapshot so that scroll handlers see an
// active data set. StateChanged is emitted here directly, so it also goes out while controls are
// disabled.
void DataSet::Open()
{
    if (Active())
        return;
    CheckedConnection().Open();
    Defs = ReadFieldDefs();
    FieldList.clear();
    for (int i = 0; i < Defs.size(); ++i) {
        // operator[] adds an empty entry for a name not seen before, and the Field is then made
        // for it.
        std::shared_ptr<Field> &field = FieldsByName[Defs[i].Name.toLower()];
        if (!field)
            field = std::make_shared<Field>(this, i, Defs[i]);
        field->Position = i;
        field->Def = Defs[i];
        FieldList.push_back(field.get());
    }
    CurrentState = DataSetState::Browse;
    try {
        SnapshotAndFirst();
    } catch (...) {
        CurrentState = DataSetState::Inactive;
        ReleaseSnapshot();
        throw;
    }
    for (DataSource *source : Sources)
        emit source->StateChanged();
}

void DataSet::SnapshotAndFirst()
{
    // A blank filter means no condition, even while filtering is on.
    if (FilterOn && !FilterText.trimmed().isEmpty()) {
        const jet::Condition condition = jet::ParseFilter(FilterText, Defs);
        TakeSnapshot(&condition);
    } else {
        TakeSnapshot(nullptr);
    }
    Cur = RowCount() > 0 ? 0 : -1;
    AtBof = true;
    AtEof = RowCount() == 0;
    Scrolled();
}

// A pending edit or insert is dropped, never posted.
void DataSet::Close()
{
    if (!Active())
        return;
    ReleaseSnapshot();
    Cur = -1;
    AtBof = AtEof = true;
    IsModified = false;
    SetState(DataSetState::Inactive);
    NotifyDataChanged();
}

void DataSet::SetActive(bool active)
{
    if (active)
        Open();
    else
        Close();
}

bool DataSet::IsEmpty() const
{
    CheckActive();
    // A pending insert counts as a row, so a table being inserted into is not empty.
    return RowCount() == 0 && CurrentState != DataSetState::Insert;
}

int DataSet::RecordCount() const
{
    CheckActive();
    return RowCount();
}

int DataSet::RecNo() const
{
    CheckActive();
    // With no rows Cur is -1, so this gives 0.
    return CurrentState == DataSetState::Insert ? 0 : Cur + 1;
}

void DataSet::SetRecNo(int recNo)
{
    CheckBrowseMode();
    if (RowCount() == 0)
        return;
    // The number is clamped, never refused: with 5 rows, 0 goes to row 0 and 99 to row 4.
    Cur = std::clamp(recNo - 1, 0, RowCount() - 1);
    AtBof = AtEof = false;
    Scrolled();
}

std::vector<int> DataSet::RecNosMeeting(const jet::Condition &condition)
{
    CheckActive();
    std::vector<int> recNos = RowsMeeting(condition);
    for (int &row : recNos)
        ++row;
    return recNos;
}

// Answers every row, whatever the condition: with 3 rows, {0, 1, 2}.
std::vector<int> DataSet::RowsMeeting(const jet::Condition &)
{
    std::vector<int> rows(static_cast<size_t>(RowCount()));
    std::iota(rows.begin(), rows.end(), 0);
    return rows;
}

void DataSet::First()
{
    CheckBrowseMode();
    Cur = RowCount() > 0 ? 0 : -1;
    AtBof = true;
    AtEof = RowCount() == 0;
    Scrolled();
}

void DataSet::Last()
{
    CheckBrowseMode();
    // With no rows this leaves Cur at -1 and both flags set.
    Cur = RowCount() - 1;
    AtEof = true;
    AtBof = RowCount() == 0;
    Scrolled();
}

void DataSet::Next()
{
    MoveBy(1);
}

void DataSet::Prior()
{
    MoveBy(-1);
}

int DataSet::MoveBy(int distance)
{
    CheckBrowseMode();
    const int count = RowCount();
    if (count == 0) {
        AtBof = AtEof = true;
        return 0;
    }
    // A move toward an edge that is already flagged does nothing and fires nothing.
    if ((distance > 0 && AtEof) || (distance < 0 && AtBof) || distance == 0)
        return 0;
    AtBof = AtEof = false;
    int target = Cur + distance;
    // With 5 rows and Cur 3, MoveBy(4) stops at row 4, sets Eof and returns 1. From row 4, without
    // Eof set, MoveBy(1) sets Eof and returns 0 without a scroll.
    if (target > count - 1) {
        target = count - 1;
        AtEof = true;
    } else if (target < 0) {
        target = 0;
        AtBof = true;
    }
    const int moved = target - Cur;
    Cur = target;
    if (moved != 0)
        Scrolled();
    return moved;
}

bool DataSet::Locate(const QString &fieldName, const QVariant &value, LocateOptions options)
{
    CheckBrowseMode();
    const Field *field = FieldByName(fieldName);
    // The value is converted to the field's type first, so one that does not fit raises. When
    // nothing is found, the cursor and flags stay as they were.
    const int row = FindRow(field->Position, ConvertForField(field->Def, value), options);
    if (row < 0)
        return false;
    Cur = row;
    AtBof = AtEof = false;
    Scrolled();
    return true;
}

void DataSet::CheckModifiable() const
{
    CheckActive();
    if (!CanModify())
        throw Exception(QStringLiteral("The data set is read-only"));
}

void DataSet::Edit()
{
    CheckModifiable();
    if (CurrentState == DataSetState::Edit || CurrentState == DataSetState::Insert)
        return;
    if (RowCount() == 0) {
        Insert();
        return;
    }
    // Loaded starts at zero, so reads still come from the stored row until a column is set.
    Buffer.assign(Defs.size(), QVariant());
    Loaded.assign(Defs.size(), 0);
    Changed.assign(Defs.size(), 0);
    IsModified = false;
    SetState(DataSetState::Edit);
}

void DataSet::Insert()
{
    CheckModifiable();
    CheckBrowseMode();
    // With no rows Cur is -1, so the new row goes at position 0.
    BeginInsert(std::max(Cur, 0));
}

void DataSet::Append()
{
    CheckModifiable();
    CheckBrowseMode();
    BeginInsert(RowCount());
}

void DataSet::BeginInsert(int position)
{
    // Kept so that Cancel can return to the row that was current.
    RowBeforeInsert = Cur;
    InsertPosition = position;
    Buffer.assign(Defs.size(), QVariant());
    // Every column counts as loaded, so reads come from Buffer and show null until set, never from
    // a neighbouring row.
    Loaded.assign(Defs.size(), 1);
    Changed.assign(Defs.size(), 0);
    IsModified = false;
    CurrentRowChanged();
    SetState(DataSetState::Insert);
    NotifyDataChanged();
    Fire(AfterInsert);
}

void DataSet::CheckTextLimits() const
{
    for (qsizetype i = 0; i < Defs.size(); ++i) {
        const FieldDef &def = Defs[i];
        if (def.Type != FieldType::Text || !Changed[i] || Buffer[i].isNull())
            continue;
        // Length is counted in QString characters: with Size 10, a 12-character value raises.
        const qsizetype length = Buffer[i].toString().size();
        if (length > def.Size)
            throw Exception(QStringLiteral("The value of %1 is too long: %2 characters, at most %3 are allowed")
                                .arg(def.Name)
                                .arg(length)
                                .arg(def.Size));
    }
}

void DataSet::Post()
{
    CheckActive();
    if (CurrentState != DataSetState::Edit && CurrentState != DataSetState::Insert)
        return;
    // Controls write held-back text before the limits are checked. If the check or the write
    // raises, the state and Buffer stay as they were.
    UpdateRecord();
    CheckTextLimits();
    if (CurrentState == DataSetState::Insert) {
        InsertRow(InsertPosition, Buffer, Changed);
        Cur = InsertPosition;
    } else if (IsModified) {
        UpdateRow(Cur, Buffer, Changed);
    }
    IsModified = false;
    AtBof = AtEof = false;
    CurrentRowChanged();
    SetState(DataSetState::Browse);
    NotifyDataChanged();
    Fire(AfterPost);
}

void DataSet::Cancel()
{
    if (CurrentState != DataSetState::Edit && CurrentState != DataSetState::Insert)
        return;
    if (CurrentState == DataSetState::Insert)
        Cur = std::min(RowBeforeInsert, RowCount() - 1);
    IsModified = false;
    CurrentRowChanged();
    SetState(DataSetState::Browse);
    NotifyDataChanged();
}

void DataSet::Delete()
{
    CheckModifiable();
    // A row that was never posted is dropped rather than deleted.
    if (CurrentState == DataSetState::Insert) {
        Cancel();
        return;
    }
    if (RowCount() == 0)
        throw Exception(QStringLiteral("Cannot perform this operation on an empty dataset"));
    Cancel();
    Fire(BeforeDelete);
    DeleteRow(Cur);
    // With 3 rows and Cur 2, the count drops to 2, so the deleted row was the last one: Cur
    // becomes 1 and Eof is set. Otherwise the next row has moved into Cur.
    const bool wasLast = Cur >= RowCount();
    Cur = std::min(Cur, RowCount() - 1);
    AtBof = RowCount() == 0;
    AtEof = wasLast || RowCount() == 0;
    CurrentRowChanged();
    NotifyDataChanged();
    Fire(AfterDelete);
    Fire(AfterScroll);
}

void DataSet::CheckBrowseMode()
{
    CheckActive();
    if (CurrentState != DataSetState::Edit && CurrentState != DataSetState::Insert)
        return;
    // This runs before IsModified is read, because held-back text is what sets it. Post then asks
    // the controls again.
    UpdateRecord();
    if (IsModified)
        Post();
    else
        Cancel();
}

void DataSet::PostPendingEdit()
{
    // An inactive data set is never in Edit, so nothing happens to it.
    if (CurrentState == DataSetState::Edit)
        Post();
}

void DataSet::Requery()
{
    CheckBrowseMode();
    SnapshotAndFirst();
}

void DataSet::Refresh()
{
    CheckBrowseMode();
    // Unlike Requery, the position and the snapshot are kept; only the rows held by the derived
    // class are dropped.
    ForgetRows();
    CurrentRowChanged();
    NotifyDataChanged();
}

void DataSet::SetFilter(const QString &filter)
{
    // A bad filter raises here, before the pending edit is settled or FilterText changes.
    if (Active() && FilterOn && !filter.trimmed().isEmpty())
        jet::ParseFilter(filter, Defs);  // a bad filter raises before anything changes
    if (Active() && FilterOn)
        CheckBrowseMode();
    FilterText = filter;
    // While inactive or unfiltered, the text is only stored and is used at the next snapshot.
    if (Active() && FilterOn)
        SnapshotAndFirst();
}

void DataSet::SetFiltered(bool filtered)
{
    if (FilterOn == filtered)
        return;
    if (Active() && filtered && !FilterText.trimmed().isEmpty())
        jet::ParseFilter(FilterText, Defs);
    if (Active())
        CheckBrowseMode();
    FilterOn = filtered;
    // Turning filtering off also takes a new snapshot, now without a condition.
    if (Active())
        SnapshotAndFirst();
}

Field *DataSet::Fields(int index) const
{
    if (index < 0 || index >= FieldCount())
        throw Exception(QStringLiteral("Field index out of range"));
    return FieldList[size_t(index)];
}

Field *DataSet::FindField(const QString &name) const
{
    const auto found = FieldsByName.constFind(name.toLower());
    // A Field kept from an earlier Open whose name has left the definitions fails the last test,
    // because FieldList at its Position no longer holds it.
    if (found == FieldsByName.constEnd() || !Active() || (*found)->Position >= FieldCount() ||
        FieldList[size_t((*found)->Position)] != found->get())
        return nullptr;
    return found->get();
}

Field *DataSet::FieldByName(const QString &name) const
{
    Field *field = FindField(name);
    if (!field)
        throw Exception(QStringLiteral("Field '%1' not found").arg(name));
    return field;
}

QVariant DataSet::CurrentValue(int column)
{
    CheckActive();
    const size_t i = size_t(column);
    // A column set during an edit, or any column during an insert, is read from Buffer.
    if ((CurrentState == DataSetState::Edit || CurrentState == DataSetState::Insert) && Loaded[i])
        return Buffer[i];
    if (CurrentState == DataSetState::Insert || Cur < 0)
        return {};
    return RowValue(Cur, column);
}

bool DataSet::CurrentIsNull(int column)
{
    CheckActive();
    const size_t i = size_t(column);
    if ((CurrentState == DataSetState::Edit || CurrentState == DataSetState::Insert) && Loaded[i])
        return Buffer[i].isNull();
    if (CurrentState == DataSetState::Insert || Cur < 0)
        return true;
    return RowIsNull(Cur, column);
}

void DataSet::SetCurrentValue(int column, const QVariant &value)
{
    CheckActive();
    if (CurrentState != DataSetState::Edit && CurrentState != DataSetState::Insert)
        throw Exception(QStringLiteral("Dataset not in edit or insert mode"));
    const size_t i = size_t(column);
    // A counter column can be set only while a row is being inserted.
    if (CurrentState == DataSetState::Edit && Defs[column].Type == FieldType::Counter)
        throw Exception(QStringLiteral("Field '%1' cannot be modified").arg(Defs[column].Name));
    Buffer[i] = value;
    // Changed tells Post which columns to write, and Loaded makes later reads return the new
    // value.
    Loaded[i] = Changed[i] = 1;
    IsModified = true;
    NotifyFieldChanged(FieldList[i]);
}

void DataSet::Scrolled()
{
    CurrentRowChanged();
    NotifyDataChanged();
    // On an empty data set, where Cur is -1, AfterScroll is not fired.
    if (Cur >= 0)
        Fire(AfterScroll);
}

void DataSet::SetState(DataSetState state)
{
    if (CurrentState == state)
        return;
    CurrentState = state;
    if (ControlsDisabled == 0)
        for (DataSource *source : Sources)
            emit source->StateChanged();
}

void DataSet::NotifyDataChanged()
{
    if (ControlsDisabled == 0)
        for (DataSource *source : Sources)
            emit source->DataChanged();
}

void DataSet::NotifyFieldChanged(Field *field)
{
    if (ControlsDisabled == 0)
        for (DataSource *source : Sources)
            emit source->FieldChanged(field);
}

void DataSet::UpdateRecord()
{
    // Also while controls are disabled: what a control holds back is typed
    // text, and the post must not go without it.
    const std::vector<DataSource *> sources = Sources;
    // A handler that attaches or detaches a source while being notified would otherwise change the
    // vector during the loop.
    for (DataSource *source : sources)
        emit source->UpdateRecord();
}

void DataSet::Fire(const std::function<void(DataSet &)> &event)
{
    if (event)
        event(*this);
}

void DataSet::DisableControls()
{
    ++ControlsDisabled;
}

void DataSet::EnableControls()
{
    // Calls nest: only the last EnableControls sends one StateChanged and one DataChanged. Calls
    // past zero are ignored.
    if (ControlsDisabled > 0 && --ControlsDisabled == 0) {
        for (DataSource *source : Sources)
            emit source->StateChanged();
        NotifyDataChanged();
    }
}

void DataSet::AddDataSource(DataSource *source)
{
    // A source added twice is notified twice, and RemoveDataSource takes out every copy.
    Sources.push_back(source);
}

void DataSet::RemoveDataSource(DataSource *source)
{
    Sources.erase(std::remove(Sources.begin(), Sources.end(), source), Sources.end());
}

}  // namespace db
