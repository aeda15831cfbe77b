/*
 * Keeps a DataSource listed with at most one data set, leaving the old one before joining the new.
 * Destruction leaves too, so the data set drops its pointer.
 */
#include "platform/db/DataSource.h"

namespace db {

DataSource::DataSource(DataSet *dataSet, QObject *parent) : QObject(parent)
{
    SetDataSet(dataSet);
}

DataSource::~DataSource()
{
    SetDataSet(nullptr);
}

void DataSource::SetDataSet(DataSet *dataSet)
{
    if (Set == dataSet)
        return;
    if (Set)
        Set->RemoveDataSource(this);
    Set = dataSet;
    if (Set)
        Set->AddDataSource(this);
    // Controls refill whenever the data set changes, including to none.
    emit DataChanged();
}

DataSetState DataSource::State() const
{
    return Set ? Set->State() : DataSetState::Inactive;
}

}  // namespace db
