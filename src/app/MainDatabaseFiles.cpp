// The list of database files and its manager, compaction, backup and restore:
// each closes the open database, does its work and opens the active one again.
#include "app/Main.h"

#include "app/DatabaseManager.h"
#include "platform/core/Exception.h"
#include "platform/core/StopRequest.h"
#include "platform/forms/Application.h"
#include "platform/forms/Dialogs.h"
#include "platform/ini/IniFile.h"
#include "store/Backup.h"
#include "store/Compaction.h"
#include "store/DatabaseList.h"
#include "tools/Wait.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QScopeGuard>

namespace {

// Compress, backup and restore do nothing while the manager is open, since they would close and
// reopen files beneath it.
bool ManagerShown()
{
    return DatabaseManagerForm && DatabaseManagerForm->isVisible();
}

// The main window's file dialogs serve other commands too: each use sets them
// up for archives again.
QString ChosenArchive(QFileDialog *dialog, const QString &fileName)
{
    // The default suffix adds ".zip" to a name typed without one. An empty answer makes each
    // caller stop before anything closes.
    dialog->setNameFilter(QStringLiteral("ZIP archives (*.zip)"));
    dialog->setDefaultSuffix(QStringLiteral("zip"));
    dialog->selectFile(fileName);
    return ChosenFile(dialog);
}

}  // namespace

// Both commands act on the open file, so they follow `Session.DatabaseOpen` each time it changes.
void TMainForm::UpdateDatabaseCommands()
{
    EnableCommand(Commands.CompressAction, Session.DatabaseOpen);
    EnableCommand(Commands.BackupAction, Session.DatabaseOpen);
}

QString TMainForm::BackupPassword() const
{
    return Session.Program.IniFile->ReadString(QStringLiteral("Options"), QStringLiteral("BackupPassword"),
                                               QStringLiteral("KOPRELTUX"));
}

// Remembers the pane kind, switches the pane to its folder view and closes the file, and the guard
// opens `Session.ActiveDatabasePath` again even when `work` throws. The path is read only at
// reopen time, so work that changes it opens the new file instead. Errors from reopening are
// shown, not thrown, since the guard runs while unwinding.
void TMainForm::WithDatabaseClosed(const std::function<void()> &work)
{
    const int32_t kind = PaneKind;
    SwitchPane(kind, ikFolder);
    CloseDatabase();
    const auto reopen = qScopeGuard([this, kind] {
        // The program ended meanwhile (Exit, the end of the session): what it
        // closed stays closed.
        if (ExitRequested || TApplication::SessionEnding())
            return;
        try {
            OpenDatabase(Session.ActiveDatabasePath);
            // Goes from whatever pane `OpenDatabase` left back to the kind saved before the close.
            SwitchPane(PaneKind, kind);
        } catch (...) {
            TApplication::ShowException(std::current_exception());
        }
    });
    work();
}

// The wait window and stop scope end before any message is shown. Both messages appear while the
// file is still closed, before the guard reopens it. A stop gives no message, other `Exception`s
// give the failure text, and the success text comes only if `work` returned.
void TMainForm::WorkWithDatabaseClosed(const std::function<void()> &work, const QString &successText,
                                       const QString &failureText)
{
    WithDatabaseClosed([&] {
        try {
            WaitWindowScope wait;
            const TApplication::StoppableWorkScope stoppable;
            work();
        } catch (const Exception &error) {
            // Stopped, all or nothing: there is nothing to tell.
            if (StopRequest::Requested())
                return;
            MessageDlg(failureText + u'\n' + error.message(), Session.Texts.ErrorString, TMsgDlgType::mtError, mbOK);
            return;
        }
        MessageDlg(successText, Session.Texts.InformationString, TMsgDlgType::mtInformation, mbOK);
    });
}

void TMainForm::DatabaseManagerActionExecute(QObject *)
{
    // On return the active path, which the manager may have changed, is the one opened.
    WithDatabaseClosed([] { ShowModal(DatabaseManagerForm); });
}

// These three call the manager form directly, with no close and reopen of their own.
void TMainForm::NewDatabaseActionExecute(QObject *)
{
    DatabaseManagerForm->NewDatabase();
}

void TMainForm::AddDatabaseActionExecute(QObject *)
{
    DatabaseManagerForm->AddDatabase();
}

void TMainForm::DeleteDatabaseActionExecute(QObject *)
{
    DatabaseManagerForm->DeleteDatabase();
}

void TMainForm::CompressActionExecute(QObject *)
{
    if (ManagerShown() || !Session.DatabaseOpen)
        return;
    // Taken before the close. The lambda's reference captures stay valid because the work runs
    // before `WorkWithDatabaseClosed` returns.
    const QString path = DatabaseFullPath(Session.ActiveDatabasePath);
    WorkWithDatabaseClosed(
        [&] { CompactDatabaseFile(path, Session.Program.SettingsDir, Session.Settings.DatabaseKey); },
        Session.Texts.SuccessCompressString, Session.Texts.CompressFailedString);
}

void TMainForm::BackupActionExecute(QObject *)
{
    if (ManagerShown() || !Session.DatabaseOpen)
        return;
    const QString archive = ChosenArchive(SaveDialog(), SuggestedArchiveName(Session.ActiveDatabasePath));
    if (archive.isEmpty())
        return;
    const QString path = DatabaseFullPath(Session.ActiveDatabasePath);
    WorkWithDatabaseClosed(
        [&] {
            BackupDatabase(path, archive, Session.Program.SettingsDir, Session.Settings.DatabaseKey, BackupPassword());
        },
        Session.Texts.SuccessBackupString, Session.Texts.BackupFailedString);
}

void TMainForm::RestoreActionExecute(QObject *)
{
    if (ManagerShown())
        return;
    const QString archive = ChosenArchive(OpenDialog(), QStringLiteral("*.zip"));
    if (archive.isEmpty())
        return;
    // A wrong archive is told before the database is closed.
    try {
        // Called only to check the archive, and its result is dropped. `WrongBackupArchive` is
        // caught before the general `Exception`, so it gets its own plain message.
        BackupEntryName(archive);
    } catch (const WrongBackupArchive &wrong) {
        MessageDlg(wrong.message(), QString(), TMsgDlgType::mtCustom, mbOK);
        return;
    } catch (const Exception &error) {
        MessageDlg(Session.Texts.RestoreFailedString + u'\n' + error.message(), Session.Texts.ErrorString,
                   TMsgDlgType::mtError, mbOK);
        return;
    }
    WorkWithDatabaseClosed(
        [&] {
            // The restored path becomes the active one, so the reopen opens the restored file, not
            // the one just closed.
            AddRestoredDatabase(
                RestoreBackup(archive, Session.Program.SettingsDir, Session.Settings.DatabaseKey, BackupPassword()));
        },
        Session.Texts.SuccessRestoreString, Session.Texts.RestoreFailedString);
}

// Writes the ini list first with the new path marked active, then mirrors it in memory. With 3
// files listed, `paths` has 4 entries and index 3 is written as active. `DatabaseList.Count()`
// then becomes 4 and `ActiveDatabaseIndex` becomes 3.
void TMainForm::AddRestoredDatabase(const QString &path)
{
    QStringList paths;
    for (uint32_t i = 0; i < Session.DatabaseList.Count(); ++i)
        paths.append(Session.DatabaseList.Get(i).Path);
    paths.append(path);
    WriteDatabaseList(*Session.Program.IniFile, paths, int(paths.size()) - 1);
    // The restored entry gets an empty name, and only its path is set.
    Session.DatabaseList.Add(TQuillmateDatabase{QString(), path});
    Session.ActiveDatabaseIndex = int32_t(Session.DatabaseList.Count()) - 1;
    Session.ActiveDatabasePath = path;
}
