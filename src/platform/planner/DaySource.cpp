#include "platform/planner/DaySource.h"

#include "platform/db/DataSource.h"
#include "platform/planner/PlannerItem.h"

#include <QUuid>

namespace {

const QString KeyField = QStringLiteral("Key");
const QString StartField = QStringLiteral("StartTime");
const QString EndField = QStringLiteral("EndTime");
const QString NotesField = QStringLiteral("Notes");
const QString RecurrencyField = QStringLiteral("Recurrency");
const QString MinTimeField = QStringLiteral("MinTime");
const QString MaxTimeField = QStringLiteral("MaxTime");

// Keeps data-aware controls quiet while the source walks the table, and puts
// the cursor back on the row it stood on.
class QuietWalk {
public:
    explicit QuietWalk(db::DataSet &set) : Set(set), RecNo(set.RecNo()) { Set.DisableControls(); }
    ~QuietWalk()
    {
        try {
            if (RecNo > 0 && RecNo <= Set.RecordCount())
                Set.SetRecNo(RecNo);
        } catch (...) {
            // Already on the way out with an error: that one is reported.
        }
        Set.EnableControls();
    }
    QuietWalk(const QuietWalk &) = delete;
    QuietWalk &operator=(const QuietWalk &) = delete;

private:
    db::DataSet &Set;
    int RecNo;
};

void WriteTimes(db::DataSet &set, TDateTime start, TDateTime end)
{
    set.FieldByName(StartField)->SetAsDateTime(start);
    set.FieldByName(EndField)->SetAsDateTime(end);
    // The series' range follows its first occurrence; a range end at the
    // first end leaves the series open.
    set.FieldByName(MinTimeField)->SetAsDateTime(start);
    set.FieldByName(MaxTimeField)->SetAsDateTime(end);
}

// The rows that may have an occurrence on the days, as an SQLite condition:
// each row it leaves out shows on none of them, so a day change reads a
// day's rows rather than the whole table. The margins cover how a time
// before 1899 counts its day back; a row whose start or end is stored as
// anything but a number (empty, damaged) is read whatever it holds.
db::jet::Condition MayShowOn(const QDate &first, int days)
{
    const auto number = [](const QString &field) {
        return QStringLiteral("typeof(%1) IN ('integer', 'real')").arg(db::jet::QuoteName(field));
    };
    const QString start = db::jet::QuoteName(StartField);
    const QString end = db::jet::QuoteName(EndField);
    // A series shows on any day after its first; a one-off only where it lies.
    const QString sql = QStringLiteral("NOT %1 OR (%2 < ? AND (%3 IN (?, ?, ?, ?) OR NOT %4 OR %5 >= ? OR %2 >= ?))")
                            .arg(number(StartField), start, db::jet::QuoteName(RecurrencyField), number(EndField), end);
    const double from = DateTime::FromDate(first) - 2;
    const double to = DateTime::FromDate(first.addDays(days)) + 2;
    using planner::Frequency;
    using planner::RecurrencyText;
    return {sql,
            {to, RecurrencyText(Frequency::Daily), RecurrencyText(Frequency::Weekly),
             RecurrencyText(Frequency::Monthly), RecurrencyText(Frequency::Yearly), from, from}};
}

}  // namespace

TDBDaySource::TDBDaySource(QObject *parent) : QObject(parent) {}

void TDBDaySource::SetDataSource(db::DataSource *source)
{
    if (Source == source)
        return;
    if (Source)
        disconnect(Source, nullptr, this, nullptr);
    Source = source;
    if (Source)
        connect(Source, &db::DataSource::StateChanged, this, &TDBDaySource::SourceStateChanged);
    WasActive = Active();
    emit Changed();
}

db::DataSet *TDBDaySource::Set() const
{
    return Source ? Source->GetDataSet() : nullptr;
}

bool TDBDaySource::Active() const
{
    return Set() && Set()->Active();
}

void TDBDaySource::SourceStateChanged()
{
    if (Active() == WasActive)
        return;
    WasActive = Active();
    emit Changed();
}

void TDBDaySource::SetDay(const QDate &day)
{
    if (day == FirstDay || !day.isValid())
        return;
    FirstDay = day;
    emit Changed();
}

void TDBDaySource::SetNumberOfDays(int days)
{
    days = std::max(days, 1);
    if (days == Days)
        return;
    Days = days;
    emit Changed();
}

std::vector<std::unique_ptr<TPlannerItem>> TDBDaySource::ReadItems()
{
    std::vector<std::unique_ptr<TPlannerItem>> items;
    if (!Active())
        return items;
    db::DataSet &set = *Set();
    // An edit in progress is posted first, so that the rows are chosen by
    // what they hold now.
    set.CheckBrowseMode();
    QuietWalk walk(set);
    const db::Field *key = set.FieldByName(KeyField);
    const db::Field *start = set.FieldByName(StartField);
    const db::Field *end = set.FieldByName(EndField);
    const db::Field *notes = set.FieldByName(NotesField);
    const db::Field *recurrency = set.FieldByName(RecurrencyField);
    const db::Field *maxTime = set.FieldByName(MaxTimeField);
    for (const int recNo : set.RecNosMeeting(MayShowOn(FirstDay, Days))) {
        set.SetRecNo(recNo);
        const TDateTime startTime = start->AsDateTime();
        const TDateTime endTime = end->AsDateTime();
        const QString rule = recurrency->AsString();
        const TDateTime rangeEnd = maxTime->AsDateTime();
        for (int position = 0; position < Days; ++position) {
            const QDate day = FirstDay.addDays(position);
            for (const planner::Span &span : planner::OccurrencesOn(day, startTime, endTime, rule, rangeEnd)) {
                auto item = std::make_unique<TPlannerItem>();
                item->Key = key->AsString();
                item->StartTime = startTime;
                item->EndTime = endTime;
                item->Text = notes->AsString();
                item->Recurrency = rule;
                item->Position = position;
                item->ColumnDay = day;
                item->Shown = span;
                emit FieldsToItem(&set, item.get());
                items.push_back(std::move(item));
            }
        }
    }
    return items;
}

QString TDBDaySource::NewKey()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

QString TDBDaySource::AppendRow(TDateTime start, TDateTime end)
{
    db::DataSet &set = *Set();
    QString key = NewKey();
    set.Append();
    set.FieldByName(KeyField)->SetAsString(key);
    WriteTimes(set, start, end);
    set.Post();
    return key;
}

bool TDBDaySource::LocateItem(const QString &key)
{
    return Active() && Set()->Locate(KeyField, key);
}

bool TDBDaySource::WriteItem(const TPlannerItem &item)
{
    if (!LocateItem(item.Key))
        return false;
    db::DataSet &set = *Set();
    set.Edit();
    try {
        WriteTimes(set, item.StartTime, item.EndTime);
        set.FieldByName(NotesField)->SetAsString(item.Text);
        // An empty rule stays as the row holds it, null or empty.
        db::Field *recurrency = set.FieldByName(RecurrencyField);
        if (recurrency->AsString() != item.Recurrency)
            recurrency->SetAsString(item.Recurrency);
        set.Post();
    } catch (...) {
        // A refused write stays pending for no later move to write.
        set.Cancel();
        throw;
    }
    return true;
}

bool TDBDaySource::DeleteRow(const QString &key)
{
    if (!LocateItem(key))
        return false;
    Set()->Delete();
    return true;
}
