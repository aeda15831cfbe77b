#pragma once

#include <QString>

class TDM;

// Brings a file of the earlier format (no Plans table) to the current
// schema: a safety copy next to it first, then the added Contacts columns,
// the Plans table and the calendar migration of every Alarms row, all in
// one transaction. A failure leaves the file as it was, so the next open
// tries again; a safety copy that cannot be made stops the upgrade.
void UpgradeDatabase(TDM &dm, const QString &path);

// The first free name path.bak, path.bak2, path.bak3, ...
QString SafetyCopyName(const QString &path);

// The earlier format's Contacts columns that the upgrade adds.
const QString &AddContactsColumnsStatement();
