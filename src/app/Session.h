#pragma once

#include "app/MessageTexts.h"
#include "app/Program.h"
#include "app/ProgramSettings.h"
#include "platform/core/DateTime.h"
#include "store/ListRecords.h"
#include "store/SGLList.h"
#include "store/UnlockedItems.h"

#include <QString>
#include <cstdint>
#include <optional>

// What the running program knows apart from its windows: its names, folders
// and settings file, the message texts, the user's settings, the open
// database, the tree's entries, the items unlocked in this run and the
// reminders. The entry point owns it and hands it to the windows that need it;
// the main window fills it as it starts and as the user works.
struct TSession {
    TSession();
    ~TSession();
    TSession(const TSession &) = delete;
    TSession &operator=(const TSession &) = delete;

    // The program's names and folders, the message texts, the user's settings.
    TProgram Program;
    TMessageTexts Texts;
    TProgramSettings Settings;

    // The database files the user keeps, the one in use, and whether it is open.
    SGLList<TQuillmateDatabase> DatabaseList;
    int32_t ActiveDatabaseIndex = 0;
    QString ActiveDatabasePath;
    bool DatabaseOpen = false;

    // One entry per item of the tree, and those of its two special nodes.
    SGLList<TTreeNodeInfo> NodeInfos;
    TTreeNodeInfo RootInfo;
    TTreeNodeInfo RecycleBinInfo;
    // The items whose password was given since the database was opened.
    TUnlockedItems ActivePasswords;

    // The open database's reminders, and the moment of its last reminder
    // check; none until its first, which catches up from the stamps of its
    // last close.
    SGLList<TAlarmInfo> AlarmInfos;
    std::optional<TDateTime> LastReminderCheck;

    int32_t TipWindowOpen = 0;  // the tip of the day is showing
};
