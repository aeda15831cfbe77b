#pragma once

#include <QString>

inline const QString BenchKey = QStringLiteral("bench key");

// A database file of 100,000 contacts (Items and Contacts rows; one contact
// in ten with a 50 KB photo), generated once per run in a temporary folder.
const QString &ContactsFile100k();
