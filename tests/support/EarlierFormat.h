#pragma once

// Database files of the earlier format, frozen in tests/data/databases: no
// Plans table, a Contacts table without the columns the upgrade adds, and an
// Items.Password of 32 characters holding passwords in clear.
#include <QString>
#include <QStringList>

// The key both frozen files are encrypted with: the program's default key.
inline const QString EarlierFormatKey = QStringLiteral("Tandrel");

// A copy of the frozen file without rows at path, encrypted with key, with
// extraStatements run on it.
void MakeEarlierFormatFile(const QString &path, const QString &key, const QStringList &extraStatements = {});

// A copy of the frozen file with rows at path, encrypted with
// EarlierFormatKey. Items: folder "Family" (ID 1); contact "Ann" (ID 2) in it,
// locked with the password "ann-secret" stored in clear; contact "Bob"
// (ID 3). Contacts: Ann (ID 1) and Bob (ID 2). Alarms: one row (ID 1) without
// dates whose memo is the Windows-1252 bytes of EarlierFormatMemo.
void CopyFilledEarlierFormatFile(const QString &path);
inline const QByteArray EarlierFormatMemo("Zahnarzt M\xfcller, 12\x80");
