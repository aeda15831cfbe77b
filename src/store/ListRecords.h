#pragma once

#include <QString>
#include <cstdint>

class QTreeWidgetItem;
using TTreeNode = QTreeWidgetItem;

// Cached copy of one Items row shown in the tree.
struct TTreeNodeInfo {
    int32_t ID = 0;
    int32_t OwnerID = 0;
    int32_t LinkID = 0;
    int32_t State = 0;       // bit 0 expanded, bit 1 selected
    int32_t SavedState = 0;  // State as read when the tree was built
    int32_t Flags = 0;       // position among siblings
    int32_t Mode = 0;        // kind in the low four bits, 0x8000 for folders
    QString FileName;
    QString Title;
    bool HasPassword = false;
    TTreeNode *Node = nullptr;
};

// Reminder state of one Plans row; date-times are day numbers.
struct TAlarmInfo {
    int32_t ID = 0;
    int32_t RemindIndex = 0;
    bool Shown = false;  // for the occurrence starting at ShownStart
    double Lead = 0;
    double StartTime = 0;
    double EndTime = 0;
    uint8_t Recurrence = 0;
    double MinTime = 0;
    double MaxTime = 0;
    QString Notes;
    double LastCheck = 0;
    double ShownStart = 0;  // a recurring appointment reminds once per occurrence
    // Milliseconds from 1899-12-30 before which the entry cannot fall due, so
    // that a tick passes it at a glance; 0 until a check works it out.
    int64_t NextCheck = 0;
};

// One item unlocked by its password since the database was opened.
struct TActivePassword {
    int32_t Kind = 0;
    int32_t ItemID = 0;
    int32_t LinkID = 0;
};

// One entry of the list of database files.
struct TQuillmateDatabase {
    QString Name;
    QString Path;  // as stored; relative paths are relative to the settings folder
};
