#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace db {
class Connection;
}

inline const QString BenchKey = QStringLiteral("bench key");

// Makes a new database file and fills it in one transaction.
void FillNewFile(const QString &path, const std::function<void(db::Connection &)> &fill);

// Makes a new database file holding one contact, Ann, with this stored note.
void NewFileWithNote(const QString &path, const QByteArray &note);

// The program's shared data module, connected to the file, for a window
// measured on its own; deleted again when this goes. The caller opens the
// tables the window reads.
class SharedModuleOn {
public:
    explicit SharedModuleOn(const QString &path);
    ~SharedModuleOn();
    SharedModuleOn(const SharedModuleOn &) = delete;
    SharedModuleOn &operator=(const SharedModuleOn &) = delete;
};

// A database file of 100,000 contacts (Items and Contacts rows; one contact
// in ten with a 50 KB photo), generated once per run in a temporary folder.
const QString &ContactsFile100k();

// The same contacts, each with a note of about 200 characters of formatted
// text.
const QString &ContactsWithNotesFile100k();
