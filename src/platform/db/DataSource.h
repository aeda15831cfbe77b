#pragma once

#include "platform/db/DataSet.h"

#include <QObject>

namespace db {

// Links data-aware controls to a data set: they refill on DataChanged, follow
// the state on StateChanged, and stay in step through FieldChanged.
class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(DataSet *dataSet = nullptr, QObject *parent = nullptr);
    ~DataSource() override;

    DataSet *GetDataSet() const { return Set; }
    void SetDataSet(DataSet *dataSet);
    DataSetState State() const;

signals:
    void DataChanged();  // the current row moved, or the data set opened, closed or was reread
    void StateChanged();
    void FieldChanged(db::Field *field);  // a value of the current row was set
    // The row is about to be posted: controls that hold back what was typed
    // write it into their fields now.
    void UpdateRecord();

private:
    friend class DataSet;
    DataSet *Set = nullptr;
};

}  // namespace db
