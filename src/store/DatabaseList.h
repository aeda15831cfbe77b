#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

class TIniFile;

// The list of database files in the settings file's [Databases] section:
// "DatabaseCount", "ActiveDatabase" and "Database0", "Database1", ... holding
// each file's stored path. A stored path without a folder names a file of the
// settings folder (DatabaseFullPath in store/Database.h).

// The one writer of the section, shared by the database manager and restore.
// Keys numbered past the count are left as they are and ignored.
void WriteDatabaseList(TIniFile &ini, const QStringList &paths, int activeIndex);

// How a file chosen in a file dialog is stored: a file directly in settingsDir
// (spelled exactly so) by its name alone, any other by its path; ".mdb" is
// added to a name without an extension.
QString StoredDatabaseName(const QString &settingsDir, const QString &chosen);

// The manager's size column: "1.5 Mb" from one megabyte up, with the user's
// decimal separator, else whole kilobytes ("1023 Kb"); -1 (unreadable) and
// small files show "0 Kb".
QString DatabaseSizeText(qint64 length, QChar decimalSeparator);
// The file's length in bytes, -1 when it cannot be opened for reading.
qint64 DatabaseFileLength(const QString &path);
