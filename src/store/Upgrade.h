#pragma once

#include <QString>
#include <QStringList>

class TDM;
namespace db {
class Connection;
}

struct TUpgradeResult {
    QString SafetyCopy;       // the file as it was before the upgrade
    int PasswordsHashed = 0;  // item passwords the old file holds in clear
};

// Brings a file of the earlier format (no Plans table) to the current
// schema: a safety copy next to it first, then the added Contacts columns,
// the Plans table, the calendar migration of every Alarms row, and item
// passwords widened to hold a hash and hashed, and addresses widened, all in
// one transaction. A file
// without an Items table is not this program's and is refused untouched. A
// failure leaves the file as it was, so the next open tries again, and the
// safety copy of the earlier attempt serves again; a safety copy that cannot
// be made stops the upgrade.
TUpgradeResult UpgradeDatabase(TDM &dm, const QString &path);

// The first free name path.bak, path.bak2, path.bak3, ...
QString SafetyCopyName(const QString &path);

// The earlier format's Contacts columns that the upgrade adds.
const QString &AddContactsColumnsStatement();

// Widens the named text columns of table that are narrower than today's
// schema makes them, keeping every row; answers whether any was. Run it
// inside a transaction.
bool WidenTextColumns(db::Connection &connection, const QString &table, const QStringList &columns);
