#pragma once

#include "store/ListRecords.h"
#include "store/SGLList.h"
#include "store/Upgrade.h"

#include <QString>
#include <cstdint>

class TDM;

// A bare file name stands for a file of the settings folder.
QString DatabaseFullPath(const QString &settingsDir, const QString &path);

// Connects the data module to the database file at fullPath. Raises, with
// the reason in words for the user, when the file is missing, cannot be read,
// or cannot take changes (a read-only file or folder is refused here rather
// than found out at the first change), or cannot be opened with the data
// module's key. Once open, the file is readable and writable by its owner
// alone.
void ConnectDatabase(TDM &dm, const QString &fullPath);

// After connecting: upgrades a file of the earlier format, opens every table
// and reads the reminder list of the Plans rows (lead times in seconds, one
// per reminder index).
// Answers what an upgrade did; empty when the file needed none.
TUpgradeResult OpenDatabaseTables(TDM &dm, const QString &fullPath, SGLList<TAlarmInfo> &alarmInfos,
                                  const int32_t *leadTimes);

// The reminder list of the Plans rows. Each reminder's last check is the time
// the previous close stamped into its row, or now.
void LoadAlarmInfos(TDM &dm, SGLList<TAlarmInfo> &alarmInfos, const int32_t *leadTimes);

// Stamps the time of this close into the row of each reminder, so that the
// next open knows which reminders fell due while the file was closed.
void WriteCheckStamps(TDM &dm, SGLList<TAlarmInfo> &alarmInfos);

// Writes the check stamps and closes every table; the connection stays.
void CloseDatabaseTables(TDM &dm, SGLList<TAlarmInfo> &alarmInfos);

// Lets go of the database file.
void DisconnectDatabase(TDM &dm);
