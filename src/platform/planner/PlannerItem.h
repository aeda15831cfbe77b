#pragma once

#include "platform/core/DateTime.h"
#include "platform/planner/Recurrence.h"

#include <QDate>
#include <QString>

class TDBPlanner;

// One appointment as the planner shows it on one day. A recurring
// appointment shows as one item per day it falls on; those items share Key.
// Cells count half hours from the column's midnight; an end cell is the cell
// after the item's last one.
class TPlannerItem {
public:
    // The row's values: Key and times as stored (a series' first occurrence),
    // Text from Notes, Recurrency as stored (written back unchanged unless set).
    QString Key;
    TDateTime StartTime = 0;
    TDateTime EndTime = 0;
    QString Text;
    QString Recurrency;
    int ImageIndex = -1;  // -1 shows no image

    // Where this item shows: its column (days after the source's day), that
    // column's date, and this occurrence's wall-clock span.
    int ItemPos() const { return Position; }
    QDate Day() const { return ColumnDay; }
    planner::Span Occurrence() const { return Shown; }

    int ItemBegin() const;
    int ItemEnd() const;
    // Each moves only its own edge (the position moves both), keeping the
    // stored times of a series in step with this occurrence.
    void SetItemBegin(int cell);
    void SetItemEnd(int cell);
    void SetItemPos(int position);

    // Writes the item to its row and reloads the planner; this item stays valid
    // while its appointment still shows in its column.
    void Update();
    // Opens the in-place editor on the item's text.
    void Edit();
    bool Selected() const;
    TDBPlanner *Planner() const { return Owner; }

private:
    friend class TDBPlanner;
    friend class TDBDaySource;
    void Shift(planner::WallTime startDelta, planner::WallTime endDelta);

    TDBPlanner *Owner = nullptr;
    int Position = 0;
    QDate ColumnDay;
    planner::Span Shown;
    int Lane = 0;   // side-by-side place among overlapping items
    int Lanes = 1;  // how many share the width
};
