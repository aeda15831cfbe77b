#pragma once

#include <QString>

namespace db {
class Connection;
}

// Whether the connected file holds this program's tables (its Items table
// tells it from any other database encrypted with the same key).
bool HoldsProgramTables(const db::Connection &connection);

// Writes a compacted copy of the database file at path to targetPath, which
// must not exist yet: the same tables and rows without the space of deleted
// ones, encrypted with the same key, page size and counters. The copy is
// checked and synced before this returns; on any failure it is removed, with
// any journal beside it, and Exception says why. The file at path is only
// read.
void WriteCompactedCopy(const QString &path, const QString &key, const QString &targetPath);

// Compacts the closed database file at path in place. A link is followed: the
// real file is compacted in its own folder. The copy is made beside it under
// a work-file name recorded in settingsDir and renamed over it only when
// complete and checked; a file with other hard links is compacted within
// itself instead (SQLite's own journal makes that all or nothing), so every
// name keeps the same file. On failure the file stays where and as it was.
void CompactDatabaseFile(const QString &path, const QString &settingsDir, const QString &key);
