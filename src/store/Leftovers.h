#pragma once

#include <QString>
#include <QStringList>

// Compaction, backup and restore write their work files beside the file they
// make, under the target's name + ".XXXXXX." + a kind ("compact", "backup",
// "restore"), so that what a killed run left is known by its name alone.

// The QTemporaryFile template of a work file of kind for target.
QString WorkFileTemplate(const QString &target, const char *kind);
// The target a work file stands for ("a.zip.Ab12Cd.backup" gives "a.zip"),
// or path itself when it is no work file; what messages name.
QString WorkFileTarget(const QString &path);
// Whether fileName is a work file of this program or SQLite's journal of one.
bool IsWorkFileName(const QString &fileName);
// Removes a work file and any journal SQLite left beside it.
void RemoveWorkFile(const QString &path);

// Notes in the settings folder a folder where an operation is about to write
// work files, for as long as the object lives, so that the next start looks
// there as well when the operation was killed.
class WorkFolderRecord {
public:
    WorkFolderRecord(const QString &settingsDir, const QString &folder);
    ~WorkFolderRecord();
    WorkFolderRecord(const WorkFolderRecord &) = delete;
    WorkFolderRecord &operator=(const WorkFolderRecord &) = delete;

private:
    QString RecordPath;
};

// At start: removes the work files in settingsDir, in folders and in every
// folder a record names, and the private folders an earlier version left
// under the temporary folder. Returns the paths it removed.
QStringList RemoveLeftovers(const QString &settingsDir, const QStringList &folders);
