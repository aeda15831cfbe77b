#pragma once

#include <QByteArray>
#include <QString>

// A file's bytes; empty when it cannot be read.
QByteArray FileBytes(const QString &path);

// Writes bytes as the whole file; false when it cannot be written.
bool WriteFileBytes(const QString &path, const QByteArray &bytes);

// A frozen file of tests/data, by its path below that folder.
QString TestDataPath(const QString &name);

// Copies a frozen file of tests/data to target, which it replaces; the copy
// can be written to.
void CopyTestData(const QString &name, const QString &target);
