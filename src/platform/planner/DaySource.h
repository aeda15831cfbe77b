#pragma once

#include "platform/core/DateTime.h"
#include "platform/db/DataSource.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

class TPlannerItem;

// Binds planner items to the rows of an appointments table through a data
// source: columns Key (a braced upper-case GUID), StartTime, EndTime, Notes,
// Recurrency, MinTime and MaxTime. Subject, Color and the other columns are
// the program's own and are never written here. Reading moves the table's
// cursor but writes nothing.
class TDBDaySource : public QObject {
    Q_OBJECT
public:
    explicit TDBDaySource(QObject *parent = nullptr);

    db::DataSource *DataSource() const { return Source; }
    void SetDataSource(db::DataSource *source);
    bool Active() const;  // the table is open

    // The days shown: NumberOfDays columns from Day.
    QDate Day() const { return FirstDay; }
    void SetDay(const QDate &day);
    int NumberOfDays() const { return Days; }
    void SetNumberOfDays(int days);

    // Every occurrence that shows on the days, one item each, in table order.
    std::vector<std::unique_ptr<TPlannerItem>> ReadItems();
    // Appends a row with a new key and the given times; returns the key.
    QString AppendRow(TDateTime start, TDateTime end);
    // Each makes the item's row current first; false when it no longer exists.
    bool LocateItem(const QString &key);
    bool WriteItem(const TPlannerItem &item);
    bool DeleteRow(const QString &key);

    static QString NewKey();

signals:
    // The days changed, or the table opened or closed: the planner reloads.
    void Changed();
    // A row was just read into the item; the table stands on that row.
    void FieldsToItem(db::DataSet *fields, TPlannerItem *item);

private:
    void SourceStateChanged();
    db::DataSet *Set() const;

    QPointer<db::DataSource> Source;
    QDate FirstDay = QDate::currentDate();
    int Days = 1;
    bool WasActive = false;
};
