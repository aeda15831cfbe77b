// Opening and closing the database file: the window's part. The steps that
// need no window are in store/Database.
#include "app/Main.h"

#include "app/FolderList.h"
#include "app/TreeView.h"
#include "editors/Alarms.h"
#include "editors/Contacts.h"
#include "platform/core/Exception.h"
#include "platform/forms/Application.h"
#include "platform/forms/Dialogs.h"
#include "platform/planner/Planner.h"
#include "store/Database.h"
#include "store/Datamodule.h"
#include "store/Schema.h"
#include "tools/Search.h"

#include <QTreeWidget>

QString TMainForm::DatabaseFullPath(const QString &path) const
{
    return ::DatabaseFullPath(Session.Program.SettingsDir, path);
}

void TMainForm::CreateDatabaseFile(const QString &path)
{
    ::CreateDatabaseFile(DM->TempConnection, DM->TempCommand, DatabaseFullPath(path), Session.Settings.DatabaseKey);
}

void TMainForm::OpenDatabase(const QString &path)
{
    CloseDatabase();
    Session.ActivePasswords.Clear();
    if (path.isEmpty())
        return;
    const QString fullPath = DatabaseFullPath(path);
    try {
        ConnectDatabase(*DM, fullPath);
    } catch (const Exception &error) {
        MessageDlg(QStringLiteral("Cannot connect to \"%1\"\n%2").arg(fullPath, error.message()),
                   Session.Texts.ErrorString, TMsgDlgType::mtError, mbOK);
        Session.DatabaseOpen = false;
        return;
    }
    const TUpgradeResult upgrade = OpenDatabaseTables(*DM, fullPath, Session.AlarmInfos, Session.Settings.LeadTimes);
    CheckBirthdays();
    // The session may have ended under a birthday window: the file is
    // closed then, and the open stops.
    if (!DM->Connection.Connected())
        return;
    Session.LastReminderCheck.reset();
    Session.DatabaseOpen = true;
    UpdateDatabaseCommands();
    BuildTree();
    // The copy is the user's old file and stays as it was: they should know
    // what it holds.
    if (upgrade.PasswordsHashed > 0)
        MessageDlg(QStringLiteral("The database was upgraded, and its item passwords are now kept as hashes. The "
                                  "safety copy \"%1\" is the file as it was and still holds those passwords in clear "
                                  "text.")
                       .arg(upgrade.SafetyCopy),
                   Session.Texts.InformationString, TMsgDlgType::mtInformation, mbOK);
}

void TMainForm::LoadAlarmInfos()
{
    ::LoadAlarmInfos(*DM, Session.AlarmInfos, Session.Settings.LeadTimes);
}

void TMainForm::CloseDatabase()
{
    TFlagScope closing(ClosingDatabase);
    // Results name rows of this file by ID: they mean nothing in another.
    if (SearchForm)
        SearchForm->ClearResults();
    if (Session.DatabaseOpen) {
        // A text being typed into the calendar is kept, as the card's is.
        if (AlarmsForm)
            AlarmsForm->DBPlanner->EndEdit();
        // The card lets go of the rows before the next file's first contact
        // could reach it.
        if (ContactsForm)
            ContactsForm->Clear();
        SaveTreeState();
        TApplication::SetTitle(windowTitle());
        CloseDatabaseTables(*DM, Session.AlarmInfos);
        Session.DatabaseOpen = false;
        ClearTreeAndList();
    } else if (DM && DM->PlansTable.Active()) {
        // Closed while it was still opening (the session ended under a
        // birthday window): there is no tree yet, but the stamps are written.
        CloseDatabaseTables(*DM, Session.AlarmInfos);
    }
    UpdateDatabaseCommands();
    if (DM)
        DisconnectDatabase(*DM);
}

void TMainForm::ReleaseDatabaseUnsaved()
{
    Session.DatabaseOpen = false;
    for (db::Table *table : DM->Tables())
        table->Close();  // a pending edit is discarded
    ClearTreeAndList();
    UpdateDatabaseCommands();
    DisconnectDatabase(*DM);
}

void TMainForm::ClearTreeAndList()
{
    {
        TTreeUpdate update(TreeView);
        TreeView->ClearTree();
    }
    // The nodes are gone: nothing may point at them any more.
    Session.NodeInfos.Clear();
    Session.RootInfo.Node = nullptr;
    Session.RecycleBinInfo.Node = nullptr;
    DraggedNodes.Clear();
    DraggedCount = 0;
    ShownItemID.reset();
    ClearFolderList();
}

void TMainForm::ClearFolderList()
{
    ListView->Clear();
}
