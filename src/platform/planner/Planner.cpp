/*
 * Shows the appointments of a TDBDaySource as items laid out in day columns of fixed-height cells,
 * under a row of day headings and beside a time bar, inside a vertically scrolling viewport.
 * Reload fills Items from the source's ReadItems, LayOut gives overlapping items side-by-side
 * lanes, and painting and hit-testing both go through DisplaySpan and ItemRect. A change by mouse
 * drag, arrow key or the in-place editor first shifts the item's times and then writes them
 * through the source, and each write reloads every item. The selected item, the drag fields and
 * the editor fields are shared by these paths, so a drag runs from press through move to release,
 * and the editor must be closed before a reload or a new item replaces the items it points at.
 */
#include "platform/planner/Planner.h"

#include "platform/forms/Application.h"
#include "platform/planner/DaySource.h"
#include "platform/theme/ImageList.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextOption>
#include <algorithm>

using planner::CellsPerDay;
using planner::MSecsPerCell;
using planner::MSecsPerDay;
using planner::Span;
using planner::WallTime;

namespace {

// Fill for cells in the active hours of a working day; InactiveColor fills the other cells,
// weekends and the space to the right of the last column.
const QColor ActiveColor(Qt::white);
const QColor InactiveColor(192, 192, 192);  // silver
const QColor HalfHourLine(216, 216, 216);
const QColor HourLine(160, 160, 160);
constexpr int HeadingMargin = 3;  // kept free at each end of a day's heading

// Rounds toward minus infinity where C++ division truncates toward zero: FloorDiv(-7, 3) is -((7 +
// 2) / 3) = -3, while -7 / 3 would be -2.
qint64 FloorDiv(qint64 value, qint64 divisor)
{
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

// Rounds toward plus infinity through FloorDiv of the negated value: CeilDiv(7, 3) = -FloorDiv(-7,
// 3) = 3.
qint64 CeilDiv(qint64 value, qint64 divisor)
{
    return -FloorDiv(-value, divisor);
}

// Rounds to the nearest cell boundary, halves going up: with a divisor of 10, 14 gives
// FloorDiv(19, 10) * 10 = 10 and 15 gives 20; FloorDiv keeps the rounding right for times before
// the epoch of WallTime.
WallTime RoundToCell(WallTime value)
{
    return FloorDiv(value + MSecsPerCell / 2, MSecsPerCell) * MSecsPerCell;
}

// Where a moved or sized span may go: within the day that starts at dayStart,
// or no further out than it already was (shifted by shift) when it crossed
// midnight before; a moved span keeps its length.
Span WithinDay(Span span, Span was, WallTime shift, WallTime dayStart)
{
    // The bounds take the wider of the day and the old span, so a span that already crossed
    // midnight is not cut: with was {-5, 10} and shift 0, low is -5, and a span {-8, 7} is pushed
    // to {-5, 10}.
    const WallTime low = std::min(dayStart, was.Start + shift);
    const WallTime high = std::max(dayStart + MSecsPerDay, was.End + shift);
    const WallTime length = span.End - span.Start;
    if (span.Start < low)
        span = {low, low + length};
    if (span.End > high)
        span = {std::max(low, high - length), high};
    return span;
}

// Qt numbers the weekdays 1 (Monday) to 7 (Sunday), so this holds for Saturday and Sunday.
bool InactiveDay(const QDate &day)
{
    return day.dayOfWeek() >= Qt::Saturday;
}

// A new item holds a lone line break until the user types; the editor opens
// empty on it rather than on a blank line.
QString EditorText(const QString &text)
{
    // A lone line break counts as empty even in its two-character form.
    if (text == QLatin1String("\r") || text == QLatin1String("\r\n"))
        return QString();
    // Both Windows and old Mac line ends become the single line feed the plain-text editor uses,
    // so the text it opens with can be compared with what it returns.
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return lines;
}

// The forms of a lone day's heading, longest first: the long date with its
// weekday, without it, and the short date.
QStringList LongDayForms(const QDate &day, const QLocale &locale)
{
    // Cuts the weekday and the commas and spaces around it out of the locale's long format: "dddd,
    // MMMM d, yyyy" becomes " MMMM d, yyyy", trimmed below to "MMMM d, yyyy".
    static const QRegularExpression Weekday(QStringLiteral("[,\\s]*dddd[,\\s]*"));
    QString withoutWeekday = locale.dateFormat(QLocale::LongFormat);
    withoutWeekday.replace(Weekday, QStringLiteral(" "));
    return {locale.toString(day, QLocale::LongFormat), locale.toString(day, withoutWeekday.trimmed()),
            locale.toString(day, QLocale::ShortFormat)};
}

// The first form that fits the width; the last one cut short when none does.
QString FirstThatFits(const QStringList &forms, const QFontMetrics &metrics, int width)
{
    for (const QString &form : forms)
        if (metrics.horizontalAdvance(form) <= width)
            return form;
    return metrics.elidedText(forms.last(), Qt::ElideRight, width);
}

// As much of the first line as fits the width: cut short with an ellipsis
// where the ellipsis leaves room for some of it, else its first characters.
QString StartThatFits(const QString &text, const QFontMetrics &metrics, int width)
{
    // Only the first line is ever shown; section returns the whole text when it holds no line
    // break.
    QString line = text.section(QLatin1Char('\n'), 0, 0);
    if (metrics.horizontalAdvance(line) <= width)
        return line;
    QString elided = metrics.elidedText(line, Qt::ElideRight, width);
    // An elided text of one character is only the ellipsis, which would hide all of the text, so
    // then as many leading characters as fit are shown without it.
    if (elided.size() > 1)
        return elided;
    // Adds one character at a time while the prefix still fits; zero characters when even the
    // first is too wide.
    qsizetype length = 0;
    while (length < line.size() && metrics.horizontalAdvance(line.left(length + 1)) <= width)
        ++length;
    return line.left(length);
}

}  // namespace

// --- TPlannerItem --------------------------------------------------------

int TPlannerItem::ItemBegin() const
{
    // The first cell the item covers in its column: the start's distance from the column day's
    // wall time, floored to whole cells and clamped, so an item that began the day before starts
    // at cell 0.
    const qint64 cell = FloorDiv(Shown.Start - planner::WallOf(ColumnDay), MSecsPerCell);
    return int(std::clamp<qint64>(cell, 0, CellsPerDay));
}

int TPlannerItem::ItemEnd() const
{
    const qint64 cell = CeilDiv(Shown.End - planner::WallOf(ColumnDay), MSecsPerCell);
    return int(std::clamp<qint64>(cell, 0, CellsPerDay));
}

// Moves only the start to the given cell boundary; Shift keeps the shown span and the stored
// StartTime in step.
void TPlannerItem::SetItemBegin(int cell)
{
    Shift(planner::WallOf(ColumnDay) + cell * MSecsPerCell - Shown.Start, 0);
}

void TPlannerItem::SetItemEnd(int cell)
{
    Shift(0, planner::WallOf(ColumnDay) + cell * MSecsPerCell - Shown.End);
}

// Moving the item by whole columns moves its day and both of its times by the same number of days.
void TPlannerItem::SetItemPos(int position)
{
    const int days = position - Position;
    Position = position;
    ColumnDay = ColumnDay.addDays(days);
    Shift(days * MSecsPerDay, days * MSecsPerDay);
}

// The same delta is applied to the shown span and, through the wall-time conversions, to the
// stored times, so the two never drift apart.
void TPlannerItem::Shift(WallTime startDelta, WallTime endDelta)
{
    Shown.Start += startDelta;
    Shown.End += endDelta;
    StartTime = planner::FromWall(planner::ToWall(StartTime) + startDelta);
    EndTime = planner::FromWall(planner::ToWall(EndTime) + endDelta);
}

void TPlannerItem::Update()
{
    if (Owner)
        Owner->WriteItem(this);
}

void TPlannerItem::Edit()
{
    if (Owner)
        Owner->OpenEditor(this);
}

// Compared by object, so a copy of an item holding the same key is never taken as selected.
bool TPlannerItem::Selected() const
{
    return Owner && Owner->SelectedItem() == this;
}

// --- TDBPlanner: items and selection -------------------------------------

TDBPlanner::TDBPlanner(QWidget *parent) : QAbstractScrollArea(parent)
{
    // Strong focus lets the planner take both Tab and clicks; mouse tracking lets the cursor
    // change over item edges without a button held.
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(RowHeight);
}

TDBPlanner::~TDBPlanner()
{
    if (Editor)
        Editor->removeEventFilter(this);
}

// Setting the same source again does nothing, so no needless reload closes an open editor.
void TDBPlanner::SetItemSource(TDBDaySource *source)
{
    if (Source == source)
        return;
    // Drops every connection from the old source to this planner before the new one is hooked up.
    if (Source)
        disconnect(Source, nullptr, this, nullptr);
    Source = source;
    if (Source)
        connect(Source, &TDBDaySource::Changed, this, &TDBPlanner::SourceChanged);
    // Reloads even when the new source is null, which empties the items.
    SourceChanged();
}

QSize TDBPlanner::minimumSizeHint() const
{
    // The time bar, a column wide enough to read and click its items, and a
    // few rows: the window cannot be made so small that the planner goes.
    constexpr int ReadableColumn = 120;
    const int scrollBar = verticalScrollBar()->sizeHint().width();
    return QSize(TimeBarWidth + Columns() * ReadableColumn + scrollBar + 2 * frameWidth(),
                 HeaderHeight() + 4 * RowHeight + 2 * frameWidth());
}

void TDBPlanner::SetImages(const TImageList *images)
{
    Images = images;
    viewport()->update();
}

TPlannerItem *TDBPlanner::Item(int index) const
{
    // An index out of range gives null rather than throwing.
    return index >= 0 && index < ItemCount() ? Items[size_t(index)].get() : nullptr;
}

int TDBPlanner::IndexOf(const TPlannerItem *item) const
{
    for (size_t i = 0; i < Items.size(); ++i)
        if (Items[i].get() == item)
            return int(i);
    return -1;
}

TPlannerItem *TDBPlanner::FindItem(const QString &key) const
{
    for (const auto &item : Items)
        if (item->Key == key)
            return item.get();
    return nullptr;
}

void TDBPlanner::SelectItem(TPlannerItem *item)
{
    if (item == Selected)
        return;
    // Selected is cleared before ItemExit goes out, so a handler that asks finds no item selected.
    if (Selected) {
        TPlannerItem *left = Selected;
        Selected = nullptr;
        emit ItemExit(left);
    }
    if (item) {
        Selected = item;
        // Cells follow the item, so that Ins adds beside it.
        SelectCells(item->Position, item->ItemBegin(), item->ItemEnd());
        // The table's cursor is moved to the item's row before ItemSelect, so handlers reading the
        // table see that appointment.
        if (Source)
            Source->LocateItem(item->Key);
        emit ItemSelect(item);
    }
    viewport()->update();
}

bool TDBPlanner::SelectItemByKey(const QString &key)
{
    TPlannerItem *item = FindItem(key);
    if (item)
        SelectItem(item);
    return item != nullptr;
}

TPlannerItem *TDBPlanner::CreateItem()
{
    // Nothing is created unless the table is open, the same rule CanInsert gives callers.
    if (!Source || !Source->Active())
        return nullptr;
    // Any open edit is written first, since writing reloads and would replace the items.
    EndEdit();
    const QDate day = Source->Day();
    // The new item covers the single cell at ActiveStart on the source's first day.
    const Span span{planner::WallOf(day) + ActiveStart * MSecsPerCell,
                    planner::WallOf(day) + (ActiveStart + 1) * MSecsPerCell};
    auto item = std::make_unique<TPlannerItem>();
    item->StartTime = planner::FromWall(span.Start);
    item->EndTime = planner::FromWall(span.End);
    item->Key = Source->AppendRow(item->StartTime, item->EndTime);
    item->Owner = this;
    item->ColumnDay = day;
    item->Shown = span;
    TPlannerItem *created = item.get();
    Items.push_back(std::move(item));
    // Emits ItemExit for the old selection, then sets Selected directly, so no ItemSelect goes out
    // and the cell selection stays where it was.
    SelectItem(nullptr);
    Selected = created;
    LayOut();
    viewport()->update();
    return created;
}

bool TDBPlanner::CanInsert() const
{
    return Source && Source->Active();
}

void TDBPlanner::DeleteItem(TPlannerItem *item)
{
    if (!item)
        return;
    // The edit of the item being deleted is dropped, not written.
    if (Editor && EditedItem && EditedItem->Key == item->Key)
        CloseEditor(false);
    // The key is copied because the item itself may be destroyed by the erase below.
    const QString key = item->Key;
    // The table stands on the row while ItemDelete is handled, so handlers can read it.
    if (Source)
        Source->LocateItem(key);
    emit ItemDelete(item);
    if (Selected && Selected->Key == key)
        Selected = nullptr;
    if (Source)
        Source->DeleteRow(key);
    // Every item with the key goes, so an appointment shown as several items disappears from all
    // columns at once.
    std::erase_if(Items, [&key](const std::unique_ptr<TPlannerItem> &shown) { return shown->Key == key; });
    LayOut();
    viewport()->update();
}

void TDBPlanner::Refresh()
{
    Reload();
}

void TDBPlanner::SourceChanged()
{
    Reload();
}

void TDBPlanner::Reload()
{
    // The editor must go before the items it points at are replaced.
    CloseEditor(true);  // a text typed so far is written and shown by the reload
    Drag = DragMode::None;
    DragItem = nullptr;
    // Both the object and its key are kept: the object to check whether it survived, the key to
    // find its replacement when it did not.
    TPlannerItem *wasSelected = Selected;
    const QString selectedKey = Selected ? Selected->Key : QString();
    std::vector<std::unique_ptr<TPlannerItem>> fresh =
        Source ? Source->ReadItems() : std::vector<std::unique_ptr<TPlannerItem>>();

    // Objects are kept for an appointment that still shows in the same
    // column, so that a caller's item stays valid across the reload.
    QHash<QString, std::vector<size_t>> oldByKey;
    for (size_t i = 0; i < Items.size(); ++i)
        oldByKey[Items[i]->Key].push_back(i);
    std::vector<std::unique_ptr<TPlannerItem>> kept;
    kept.reserve(fresh.size());
    // Each fresh item is matched to an old one with the same key in the same column; when one is
    // found, the old object takes the fresh values and stays in Items, so a pointer a caller holds
    // stays valid.
    for (auto &item : fresh) {
        auto found = oldByKey.find(item->Key);
        if (found != oldByKey.end()) {
            auto &candidates = found.value();
            // Old entries already reused have been moved out and are null, which the check skips;
            // a key in several columns matches each column only once.
            auto same = std::find_if(candidates.begin(), candidates.end(),
                                     [&](size_t i) { return Items[i] && Items[i]->Position == item->Position; });
            if (same != candidates.end()) {
                // The old entry is left null and its index removed from the candidates so no
                // second fresh item can take it.
                std::unique_ptr<TPlannerItem> reused = std::move(Items[*same]);
                candidates.erase(same);
                *reused = std::move(*item);
                item = std::move(reused);
            }
        }
        // Each item, new or reused, is owned by this planner again, so Update and Edit reach it.
        item->Owner = this;
        kept.push_back(std::move(item));
    }
    Items.swap(kept);  // kept now holds the items that went, alive until we return

    // The old selection stays selected when its object survived, else the first item with its key,
    // else nothing.
    Selected = nullptr;
    if (wasSelected && IndexOf(wasSelected) >= 0)
        Selected = wasSelected;
    else if (!selectedKey.isEmpty())
        Selected = FindItem(selectedKey);
    LayOut();
    UpdateScrollRange();
    viewport()->update();
    // ItemExit goes out only after the new items are laid out, with an object still alive in kept
    // until return.
    if (wasSelected && !Selected)
        emit ItemExit(wasSelected);
}

void TDBPlanner::WriteItem(TPlannerItem *item)
{
    if (!Source)
        return;
    // An end at or before the start is moved to one cell after the start before anything is
    // written.
    if (planner::ToWall(item->EndTime) <= planner::ToWall(item->StartTime))
        item->Shift(0, planner::ToWall(item->StartTime) + MSecsPerCell - planner::ToWall(item->EndTime));
    // A refused write still reloads, so the items show what the table holds, and the exception
    // goes on to the caller.
    try {
        Source->WriteItem(*item);
    } catch (...) {
        // The items show what is stored, not the change the file refused.
        Reload();
        throw;
    }
    Reload();
}

// Mouse and key handlers write through here, so a refused write is shown to the user instead of
// leaving the event handler.
void TDBPlanner::WriteItemFromEvent(TPlannerItem *item)
{
    try {
        WriteItem(item);
    } catch (...) {
        TApplication::ShowException(std::current_exception());
    }
}

Span TDBPlanner::DisplaySpan(const TPlannerItem *item) const
{
    // While dragged, the item is shown where the drag would put it: in the column DragPos and with
    // DragSpan.
    const bool dragged = item == DragItem && Dragged;
    const Span span = dragged ? DragSpan : item->Shown;
    const QDate day = item->ColumnDay.addDays(dragged ? DragPos - item->Position : 0);
    const WallTime dayStart = planner::WallOf(day);
    const WallTime dayEnd = dayStart + MSecsPerDay;
    // The span is clipped to the shown day, so a part before midnight or after the next midnight
    // does not show in this column.
    Span shown{std::clamp(span.Start, dayStart, dayEnd), std::clamp(span.End, dayStart, dayEnd)};
    // Short items keep the height of one row so that they can be seen and caught.
    if (shown.End - shown.Start < MSecsPerCell) {
        // A short item grows to one cell, pushed up from the day's end where needed: an item in
        // the last minutes shows as the day's last cell.
        shown.End = std::min(shown.Start + MSecsPerCell, dayEnd);
        shown.Start = shown.End - MSecsPerCell;
    }
    // Offsets from the day's start, as YOf expects.
    return {shown.Start - dayStart, shown.End - dayStart};
}

// Sets Lane and Lanes for each item, so that items which overlap in a column are drawn side by
// side.
void TDBPlanner::LayOut()
{
    for (int position = 0; position < Columns(); ++position) {
        std::vector<TPlannerItem *> column;
        for (const auto &item : Items)
            if (item->Position == position)
                column.push_back(item.get());
        // Earlier items come first, and of two that start together the longer comes first and so
        // gets the lower lane.
        std::sort(column.begin(), column.end(), [this](const TPlannerItem *a, const TPlannerItem *b) {
            const Span sa = DisplaySpan(a), sb = DisplaySpan(b);
            return sa.Start != sb.Start ? sa.Start < sb.Start : sa.End > sb.End;
        });
        // Items that overlap, directly or through others, form a group that
        // shares the column's width; each takes the first free lane.
        size_t groupStart = 0;
        // Set for real at the first item of each group.
        WallTime groupEnd = 0;
        std::vector<WallTime> laneEnds;
        auto closeGroup = [&](size_t end) {
            for (size_t i = groupStart; i < end; ++i)
                column[i]->Lanes = int(laneEnds.size());
            laneEnds.clear();
        };
        for (size_t i = 0; i < column.size(); ++i) {
            const Span span = DisplaySpan(column[i]);
            // An item that starts at or after the group's end overlaps nothing in it: for A 0–4, B
            // 1–2, C 3–5 and D 6–7 (in cells), A, B and C form one group and D starts a new one.
            if (i > groupStart && span.Start >= groupEnd) {
                closeGroup(i);
                groupStart = i;
            }
            if (i == groupStart)
                groupEnd = span.End;
            groupEnd = std::max(groupEnd, span.End);
            // The first lane whose last item has ended is reused: in that example A takes lane 0,
            // B lane 1, C lane 1 again after B ends, so A, B and C get two lanes and D gets one.
            auto lane = std::find_if(laneEnds.begin(), laneEnds.end(), [&](WallTime end) { return end <= span.Start; });
            if (lane == laneEnds.end()) {
                column[i]->Lane = int(laneEnds.size());
                laneEnds.push_back(span.End);
            } else {
                column[i]->Lane = int(lane - laneEnds.begin());
                *lane = span.End;
            }
        }
        // The last group is closed after the loop, since no later item started a new one.
        closeGroup(column.size());
    }
}

// --- Geometry ------------------------------------------------------------

int TDBPlanner::Columns() const
{
    return Source ? Source->NumberOfDays() : 1;
}

int TDBPlanner::HeaderHeight() const
{
    // One day is named too: the month calendar beside it may show another month.
    return fontMetrics().height() + 8;
}

int TDBPlanner::ColumnWidth() const
{
    // Columns never narrow below 24 pixels; many days in a narrow viewport then run past its right
    // edge.
    return std::max((viewport()->width() - TimeBarWidth) / Columns(), 24);
}

int TDBPlanner::ColumnLeft(int position) const
{
    return TimeBarWidth + position * ColumnWidth();
}

int TDBPlanner::GridTop() const
{
    return HeaderHeight() - verticalScrollBar()->value();
}

int TDBPlanner::ColumnAt(int x) const
{
    // Clamped to the real columns, so a point in the time bar or right of the last column still
    // names one.
    return std::clamp((x - TimeBarWidth) / ColumnWidth(), 0, Columns() - 1);
}

int TDBPlanner::CellAt(int y) const
{
    // Floored, so a point above the grid gives a negative cell and clamps to 0 instead of
    // truncating toward it.
    return std::clamp(int(FloorDiv(y - GridTop(), RowHeight)), 0, CellsPerDay - 1);
}

int TDBPlanner::YOf(WallTime offset) const
{
    // Converts milliseconds from the day's start to pixels at RowHeight per cell, truncating
    // partial pixels.
    return GridTop() + int(offset * RowHeight / MSecsPerCell);
}

QRect TDBPlanner::CellRect(int position, int cell) const
{
    return QRect(ColumnLeft(position), GridTop() + cell * RowHeight, ColumnWidth(), RowHeight);
}

QRect TDBPlanner::HeaderRect(int position) const
{
    return QRect(ColumnLeft(position), 0, ColumnWidth(), HeaderHeight());
}

QRect TDBPlanner::ItemRect(const TPlannerItem *item) const
{
    if (!item)
        return QRect();
    const Span span = DisplaySpan(item);
    const int position = item == DragItem && Dragged ? DragPos : item->Position;
    // A strip is left free at the right, so that empty cells stay within reach.
    const int usable = ColumnWidth() - 10;
    const int lanes = std::max(item->Lanes, 1);
    // The lanes and the ItemSpace gaps between them share the usable width equally.
    int width = (usable - ItemSpace * (lanes - 1)) / lanes;
    int left = ColumnLeft(position) + 2 + item->Lane * (width + ItemSpace);
    if (width < 4) {
        // Too many side by side for the spaces: they share the width edge
        // to edge, every one inside the column and within reach.
        width = std::max(usable / lanes, 1);
        // Lane i starts at i * usable / lanes, in 64 bits: with usable 90 and 40 lanes each is 2
        // pixels wide and lane 39 starts 87 pixels in.
        left = ColumnLeft(position) + 2 + int(qint64(item->Lane) * usable / lanes);
    }
    const int top = YOf(span.Start);
    return QRect(left, top, width, YOf(span.End) - top);
}

QRect TDBPlanner::EditorRect(const TPlannerItem *item) const
{
    // Room for a few lines and words even on a short or narrow item.
    QRect rect = ItemRect(item);
    rect.setHeight(std::max(rect.height(), 3 * RowHeight));
    constexpr int MinEditorWidth = 160;
    rect.setWidth(std::max(rect.width(), std::min(ColumnWidth() - 4, MinEditorWidth)));
    // An editor running past the viewport's right edge is moved left, but never left of the time
    // bar, so it may still overflow.
    const int overflow = rect.right() - (viewport()->width() - 1);
    if (overflow > 0)
        rect.translate(-std::min(overflow, rect.left() - TimeBarWidth), 0);
    return rect;
}

TPlannerItem *TDBPlanner::ItemAt(const QPoint &pos) const
{
    if (pos.x() < TimeBarWidth || pos.y() < HeaderHeight())
        return nullptr;
    // Searched from the last item, which is painted last and lies on top.
    for (auto it = Items.rbegin(); it != Items.rend(); ++it)
        if (ItemRect(it->get()).contains(pos))
            return it->get();
    return nullptr;
}

TDBPlanner::DragMode TDBPlanner::EdgeAt(const TPlannerItem *item, const QPoint &pos) const
{
    const QRect rect = ItemRect(item);
    // The grip is at most 5 pixels and a quarter of the item's height: a 12-pixel item has 3-pixel
    // grips and 6 pixels in between that move it.
    const int grip = std::min(5, rect.height() / 4);
    if (pos.y() < rect.top() + grip)
        return DragMode::SizeTop;
    if (pos.y() > rect.bottom() - grip)
        return DragMode::SizeBottom;
    return DragMode::Move;
}

int TDBPlanner::TopRow() const
{
    return verticalScrollBar()->value() / RowHeight;
}

void TDBPlanner::SetTopRow(int row)
{
    // Marked so that the first resize no longer scrolls to the active hours over this choice; the
    // range is updated first so the value is not clamped to a stale range.
    ScrolledOnce = true;
    UpdateScrollRange();
    verticalScrollBar()->setValue(row * RowHeight);
}

void TDBPlanner::UpdateScrollRange()
{
    QScrollBar *bar = verticalScrollBar();
    // The whole day and the heading; the scroll value counts pixels below the heading, since
    // GridTop subtracts it.
    const int total = HeaderHeight() + CellsPerDay * RowHeight;
    bar->setRange(0, std::max(0, total - viewport()->height()));
    bar->setPageStep(std::max(viewport()->height() - HeaderHeight(), RowHeight));
}

void TDBPlanner::ShowCell(int cell)
{
    // Scrolls only as far as needed to bring the cell wholly under the heading.
    const int top = cell * RowHeight;
    const int height = viewport()->height() - HeaderHeight();
    QScrollBar *bar = verticalScrollBar();
    if (top < bar->value())
        bar->setValue(top);
    else if (top + RowHeight > bar->value() + height)
        bar->setValue(top + RowHeight - height);
}

void TDBPlanner::SelectCells(int position, int from, int to)
{
    // At least one cell is selected, and SelTo never passes the day's end.
    SelPos = std::clamp(position, 0, Columns() - 1);
    SelFrom = std::clamp(from, 0, CellsPerDay - 1);
    SelTo = std::clamp(to, SelFrom + 1, CellsPerDay);
    SelAnchor = SelFrom;
    viewport()->update();
}

// --- Painting ------------------------------------------------------------

void TDBPlanner::paintEvent(QPaintEvent *)
{
    // Cells first, items over them, and the time bar and headings last, so items scrolled under
    // them are covered.
    QPainter painter(viewport());
    PaintCells(painter);
    for (const auto &item : Items)
        if (item.get() != DragItem || !Dragged)
            PaintItem(painter, item.get());
    if (DragItem && Dragged)
        PaintItem(painter, DragItem);  // the dragged item stays on top
    PaintTimeBar(painter);
    PaintHeader(painter);
}

void TDBPlanner::PaintCells(QPainter &painter)
{
    const QColor selection = palette().color(QPalette::Highlight).lighter(170);
    for (int position = 0; position < Columns(); ++position) {
        const QDate day = Source ? Source->Day().addDays(position) : QDate::currentDate();
        for (int cell = 0; cell < CellsPerDay; ++cell) {
            const QRect rect = CellRect(position, cell);
            if (rect.bottom() < HeaderHeight() || rect.top() > viewport()->height())
                continue;
            const bool active = !InactiveDay(day) && cell >= ActiveStart && cell < ActiveEnd;
            // The cell selection shows only while no item is selected.
            const bool selected = !Selected && position == SelPos && cell >= SelFrom && cell < SelTo;
            painter.fillRect(rect, selected ? selection : active ? ActiveColor : InactiveColor);
            // The bottom of every second cell gets the darker hour line.
            painter.setPen(cell % 2 ? HourLine : HalfHourLine);
            painter.drawLine(rect.bottomLeft(), rect.bottomRight());
        }
        painter.setPen(HourLine);
        painter.drawLine(ColumnLeft(position), HeaderHeight(), ColumnLeft(position), viewport()->height());
    }
    const int right = ColumnLeft(Columns());
    // Space right of the last column is filled as inactive.
    if (right < viewport()->width())
        painter.fillRect(QRect(right, 0, viewport()->width() - right, viewport()->height()), InactiveColor);
}

void TDBPlanner::PaintTimeBar(QPainter &painter)
{
    const QColor face = palette().color(QPalette::Button);
    painter.fillRect(QRect(0, HeaderHeight(), TimeBarWidth, viewport()->height()), face);
    painter.setPen(palette().color(QPalette::ButtonText));
    // One label per pair of cells: cell 18 is labelled "09:00", padded to two digits.
    for (int cell = 0; cell < CellsPerDay; cell += 2) {
        const QRect rect(0, GridTop() + cell * RowHeight, TimeBarWidth, 2 * RowHeight);
        if (rect.bottom() < HeaderHeight() || rect.top() > viewport()->height())
            continue;
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(rect.adjusted(2, 3, -4, 0), Qt::AlignRight | Qt::AlignTop,
                         QStringLiteral("%1:00").arg(cell / 2, 2, 10, QLatin1Char('0')));
        painter.setPen(HourLine);
        painter.drawLine(rect.left() + 4, rect.bottom(), rect.right(), rect.bottom());
    }
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(TimeBarWidth - 1, HeaderHeight(), TimeBarWidth - 1, viewport()->height());
}

QString TDBPlanner::DayCaption(const QDate &day) const
{
    // A lone day names its full date where the width allows.
    QStringList forms;
    if (Columns() == 1) {
        forms = LongDayForms(day, QLocale());
    } else {
        // dayOfWeek gives 1 for Monday to 7 for Sunday, and % 7 turns Sunday into index 0.
        static const char *const DayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
        forms = {QStringLiteral("%1 %2").arg(QLatin1String(DayNames[day.dayOfWeek() % 7])).arg(day.day()),
                 QString::number(day.day())};
    }
    // Every column is as wide as the first, so one width serves them all.
    return FirstThatFits(forms, fontMetrics(), HeaderRect(0).width() - 2 * HeadingMargin);
}

void TDBPlanner::PaintHeader(QPainter &painter)
{
    // Without a source the heading is not painted.
    if (!Source)
        return;
    painter.fillRect(QRect(0, 0, viewport()->width(), HeaderHeight()), palette().color(QPalette::Button));
    for (int position = 0; position < Columns(); ++position) {
        const QDate day = Source->Day().addDays(position);
        const QRect rect = HeaderRect(position);
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(rect, Qt::AlignCenter, DayCaption(day));
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(rect.topLeft(), rect.bottomLeft());
    }
    painter.drawLine(0, HeaderHeight() - 1, viewport()->width(), HeaderHeight() - 1);
}

TDBPlanner::ItemFace TDBPlanner::FaceOf(const TPlannerItem *item) const
{
    constexpr int ImageSide = 16;
    constexpr int ImageGap = 3;
    constexpr int RoomBesideForWords = 64;
    const QFontMetrics metrics = fontMetrics();
    const QString text = EditorText(item->Text);
    ItemFace face;
    // The text area is the item's rectangle less a small inner margin; the picture, if any, takes
    // room from it.
    face.Text = ItemRect(item).adjusted(4, 2, -3, -2);
    const bool hasImage = Images && item->ImageIndex >= 0 && Images->Has(item->ImageIndex);
    if (hasImage) {
        const int firstCharacter = text.isEmpty() ? 0 : metrics.horizontalAdvance(text.left(1));
        const int besideWidth = face.Text.width() - ImageSide - ImageGap;
        const bool roomUnder = face.Text.height() - ImageSide - ImageGap >= metrics.height();
        const QRect image(face.Text.topLeft(), QSize(ImageSide, ImageSide));
        // Where not even the first character fits, or there is no text, only the picture shows.
        if (text.isEmpty() || face.Text.width() < firstCharacter) {
            face.Image = image;  // the picture alone, where no text fits
            return face;
        }
        // A narrow item keeps its text under the picture rather than beside
        // it; where neither fits, the text goes first.
        if (face.Text.width() < RoomBesideForWords && roomUnder) {
            // A narrow item with room for a line under the picture puts the picture above the
            // text.
            face.Image = image;
            face.Text.setTop(face.Text.top() + ImageSide + ImageGap);
        } else if (besideWidth >= firstCharacter) {
            face.Image = image;
            face.Text.setLeft(face.Text.left() + ImageSide + ImageGap);
        }
    }
    // Where a single line fits, its start shows; taller items wrap the whole
    // text, breaking words longer than the item is wide.
    face.Shown = face.Text.height() < metrics.lineSpacing() + metrics.height()
                     ? StartThatFits(text, metrics, face.Text.width())
                     : text;
    return face;
}

void TDBPlanner::PaintItem(QPainter &painter, const TPlannerItem *item)
{
    const QRect rect = ItemRect(item);
    // Items scrolled wholly out of view are not painted.
    if (!rect.intersects(viewport()->rect()))
        return;
    painter.save();
    QLinearGradient shading(rect.topLeft(), rect.bottomLeft());
    shading.setColorAt(0, Qt::white);
    shading.setColorAt(1, palette().color(QPalette::Button));
    painter.fillRect(rect, shading);
    // A selected item has a 2-pixel highlight border drawn one pixel in, so it stays inside the
    // item.
    const bool selected = item == Selected;
    painter.setPen(
        QPen(selected ? palette().color(QPalette::Highlight) : palette().color(QPalette::Dark), selected ? 2 : 1));
    // drawRect with a 1-pixel pen draws one pixel past the rectangle's size, hence the shrink by
    // one.
    painter.drawRect(selected ? rect.adjusted(1, 1, -1, -1) : rect.adjusted(0, 0, -1, -1));

    const ItemFace face = FaceOf(item);
    // Picture and text are clipped to inside the border, so long text never spills out.
    painter.setClipRect(rect.adjusted(1, 1, -1, -1));
    if (!face.Image.isNull())
        Images->Icon(item->ImageIndex).paint(&painter, face.Image);
    painter.setPen(palette().color(QPalette::WindowText));
    QTextOption wrap(Qt::AlignLeft | Qt::AlignTop);
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    painter.drawText(QRectF(face.Text), face.Shown, wrap);
    painter.restore();
}

void TDBPlanner::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRange();
    // The first resize with a visible height scrolls to the start of the active hours, unless
    // SetTopRow already chose a row.
    if (!ScrolledOnce && viewport()->height() > 0) {
        ScrolledOnce = true;
        verticalScrollBar()->setValue(ActiveStart * RowHeight);
    }
    if (Editor && EditedItem)
        Editor->setGeometry(EditorRect(EditedItem));
}

// The viewport is repainted in full rather than scrolled, and the editor follows its item.
void TDBPlanner::scrollContentsBy(int, int)
{
    if (Editor && EditedItem)
        Editor->setGeometry(EditorRect(EditedItem));
    viewport()->update();
}

// --- Mouse ---------------------------------------------------------------

void TDBPlanner::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // Any open edit is written first; this may reload the items before the hit test below.
    EndEdit();
    PressPos = event->position().toPoint();
    Dragged = false;
    Drag = DragMode::None;
    if (PressPos.y() < HeaderHeight() || PressPos.x() < TimeBarWidth)
        return;
    TPlannerItem *item = ItemAt(PressPos);
    if (item) {
        // Remembered before the click selects the item: releasing a click on an item that was
        // already selected opens its editor.
        PressedSelected = item == Selected;
        // Taken from the item's rectangle before selecting, while the layout is the one the user
        // clicked on.
        const DragMode edge = EdgeAt(item, PressPos);
        SelectItem(item);
        // A handler may have reloaded the planner, leaving a different selection.
        if (Selected != item)
            return;  // a handler reloaded the planner
        Drag = edge;
        DragItem = item;
        DragSpan = item->Shown;
        DragPos = item->Position;
        return;
    }
    SelectItem(nullptr);
    Drag = DragMode::Cells;
    const int cell = CellAt(PressPos.y());
    SelectCells(ColumnAt(PressPos.x()), cell, cell + 1);
}

void TDBPlanner::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (Drag == DragMode::None) {
        TPlannerItem *item = ItemAt(pos);
        const DragMode edge = item ? EdgeAt(item, pos) : DragMode::None;
        viewport()->setCursor(edge == DragMode::SizeTop || edge == DragMode::SizeBottom ? Qt::SizeVerCursor
                                                                                        : Qt::ArrowCursor);
        return;
    }
    // Small moves after a press do not start a drag, so a plain click stays a click.
    if (!Dragged && (pos - PressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    Dragged = true;
    ApplyDrag(pos);
    viewport()->update();
}

void TDBPlanner::ApplyDrag(const QPoint &pos)
{
    if (Drag == DragMode::Cells) {
        const int cell = CellAt(pos.y());
        SelFrom = std::min(SelAnchor, cell);
        SelTo = std::max(SelAnchor, cell) + 1;
        return;
    }
    const TPlannerItem *item = DragItem;
    const WallTime dayStart = planner::WallOf(item->ColumnDay);
    // The cell boundary nearest the pointer, by adding half a row before flooring.
    const int boundary = std::clamp(int(FloorDiv(pos.y() - GridTop() + RowHeight / 2, RowHeight)), 0, CellsPerDay);
    if (Drag == DragMode::Move) {
        // The move counts whole rows and columns from the press point, rounded to the nearest row,
        // so the item keeps its offset under the pointer.
        const int rows = int(FloorDiv(pos.y() - PressPos.y() + RowHeight / 2, RowHeight));
        const int days = ColumnAt(pos.x()) - ColumnAt(PressPos.x());
        // The target column is clamped to the shown days.
        DragPos = std::clamp(item->Position + days, 0, Columns() - 1);
        const WallTime start = RoundToCell(item->Shown.Start + rows * MSecsPerCell + days * MSecsPerDay);
        DragSpan =
            WithinDay({start, start + item->Shown.End - item->Shown.Start}, item->Shown,
                      (DragPos - item->Position) * MSecsPerDay, dayStart + (DragPos - item->Position) * MSecsPerDay);
    } else if (Drag == DragMode::SizeBottom) {
        // Sizing the bottom keeps the end at least one cell past the first cell.
        DragSpan = {item->Shown.Start, dayStart + std::max(boundary, item->ItemBegin() + 1) * MSecsPerCell};
    } else {
        // Sizing the top keeps the start at least one cell before the last cell.
        DragSpan = {dayStart + std::min(boundary, item->ItemEnd() - 1) * MSecsPerCell, item->Shown.End};
    }
}

void TDBPlanner::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    TPlannerItem *item = DragItem;
    const DragMode mode = Drag;
    const bool dragged = Dragged;
    // The drag state is cleared before anything is written, so the repaint and the reload after
    // the write show no drag.
    Drag = DragMode::None;
    Dragged = false;
    DragItem = nullptr;
    viewport()->update();
    if (!item || mode == DragMode::Cells)
        return;
    // A click without a drag only opens the editor, and only on an item that was already selected.
    if (!dragged) {
        if (PressedSelected)
            OpenEditor(item);
        return;
    }
    // A drag that ends where it began writes nothing.
    const WallTime startDelta = DragSpan.Start - item->Shown.Start;
    const WallTime endDelta = DragSpan.End - item->Shown.End;
    if (startDelta == 0 && endDelta == 0)
        return;
    // The column and its day move first, then Shift moves the times by the span's deltas.
    const int days = DragPos - item->Position;
    item->Position = DragPos;
    item->ColumnDay = item->ColumnDay.addDays(days);
    item->Shift(startDelta, endDelta);
    WriteItemFromEvent(item);
}

void TDBPlanner::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    Drag = DragMode::None;
    const QPoint pos = event->position().toPoint();
    if (pos.y() < HeaderHeight() || pos.x() < TimeBarWidth)
        return;
    if (TPlannerItem *item = ItemAt(pos)) {
        OpenEditor(item);
        return;
    }
    const int position = ColumnAt(pos.x());
    const int cell = CellAt(pos.y());
    // A double-click inside the current cell selection keeps it, so a selection of several cells
    // is inserted whole.
    if (position != SelPos || cell < SelFrom || cell >= SelTo)
        SelectCells(position, cell, cell + 1);
    // The planner only asks for an item through ItemInsert; its handler decides what is created.
    if (CanInsert())
        emit ItemInsert(SelPos, SelFrom, SelTo);
}

// --- Keyboard ------------------------------------------------------------

void TDBPlanner::keyPressEvent(QKeyEvent *event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Insert:
        if (CanInsert())
            emit ItemInsert(SelPos, SelFrom, SelTo);
        break;
    case Qt::Key_Delete:
        DeleteItem(Selected);
        break;
    case Qt::Key_F2:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (Selected)
            OpenEditor(Selected);
        break;
    case Qt::Key_Escape:
        SelectItem(nullptr);
        break;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int step = event->key() == Qt::Key_Up ? -1 : 1;
        // Ctrl+Up and Ctrl+Down move the selected item by one cell, and with Shift size its end.
        if (control && Selected)
            MoveItemBy(Selected, step, shift);
        else
            MoveCellSelection(step, 0, shift);
        break;
    }
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Page keys move eight cells at a time.
        MoveCellSelection(event->key() == Qt::Key_PageUp ? -8 : 8, 0, shift);
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        MoveCellSelection(0, event->key() == Qt::Key_Left ? -1 : 1, false);
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

bool TDBPlanner::focusNextPrevChild(bool next)
{
    if (ClosingEditor)
        return true;  // the editor going, not Tab: the selection stays
    if (Editor && Editor->hasFocus())
        return QAbstractScrollArea::focusNextPrevChild(next);
    std::vector<TPlannerItem *> order;
    for (const auto &item : Items)
        order.push_back(item.get());
    // Tab order runs by column, then by start, then by lane.
    std::stable_sort(order.begin(), order.end(), [this](const TPlannerItem *a, const TPlannerItem *b) {
        if (a->Position != b->Position)
            return a->Position < b->Position;
        const Span sa = DisplaySpan(a), sb = DisplaySpan(b);
        return sa.Start != sb.Start ? sa.Start < sb.Start : a->Lane < b->Lane;
    });
    auto at = std::find(order.begin(), order.end(), Selected);
    TPlannerItem *target = nullptr;
    // With nothing selected, Tab goes to the first item and Shift+Tab to the last.
    if (at == order.end())
        target = order.empty() ? nullptr : next ? order.front() : order.back();
    else if (next && at + 1 != order.end())
        target = *(at + 1);
    else if (!next && at != order.begin())
        target = *(at - 1);
    if (!target)
        return QAbstractScrollArea::focusNextPrevChild(next);  // past the last item: on to the next control
    SelectItem(target);
    ShowCell(target->ItemBegin());
    return true;
}

void TDBPlanner::MoveCellSelection(int rows, int columns, bool extend)
{
    if (Selected) {
        // A selected item gives up the selection, and its cells become the cell selection the keys
        // then move.
        const int from = Selected->ItemBegin(), to = std::max(Selected->ItemEnd(), from + 1);
        const int position = Selected->Position;
        SelectItem(nullptr);
        SelectCells(position, from, to);
    }
    SelPos = std::clamp(SelPos + columns, 0, Columns() - 1);
    if (rows != 0) {
        // The end away from the anchor moves when extending.
        const int moving = SelAnchor == SelFrom ? SelTo - 1 : SelFrom;
        // Without Shift the selection shrinks to one cell: cells 3–5 anchored at 3 give cell 6 on
        // Down and cell 4 on Up; with Shift, Down gives cells 3–6.
        const int cell = std::clamp((rows < 0 || extend ? moving : SelTo - 1) + rows, 0, CellsPerDay - 1);
        if (!extend)
            SelAnchor = cell;
        SelFrom = std::min(SelAnchor, cell);
        SelTo = std::max(SelAnchor, cell) + 1;
        ShowCell(cell);
    }
    viewport()->update();
}

void TDBPlanner::MoveItemBy(TPlannerItem *item, int cells, bool sizeOnly)
{
    const WallTime delta = cells * MSecsPerCell;
    // Sizing never makes the end reach the start.
    if (sizeOnly && item->Shown.End + delta <= item->Shown.Start)
        return;
    const Span moved{item->Shown.Start + (sizeOnly ? 0 : delta), item->Shown.End + delta};
    const WallTime dayStart = planner::WallOf(item->ColumnDay);
    // A key move is refused where WithinDay would change the span, so the item never leaves its
    // day by keys.
    const Span allowed = WithinDay(moved, item->Shown, 0, dayStart);
    if (allowed.Start != moved.Start || allowed.End != moved.End)
        return;  // it would leave the day shown
    item->Shift(sizeOnly ? 0 : delta, delta);
    WriteItemFromEvent(item);
    // Shows the end that moved, using Selected since the write reloaded the items.
    if (Selected)
        ShowCell(cells < 0 ? Selected->ItemBegin() : std::max(Selected->ItemEnd() - 1, 0));
}

// --- In-place editing ----------------------------------------------------

void TDBPlanner::OpenEditor(TPlannerItem *item)
{
    // A second request for the item already being edited leaves the editor as it is.
    if (!item || (Editor && EditedItem == item))
        return;
    EndEdit();
    // Writing the previous edit reloads, and the item may be gone after it.
    if (IndexOf(item) < 0)
        return;
    if (item != Selected)
        SelectItem(item);
    ShowCell(item->ItemBegin());
    auto *editor = new QPlainTextEdit(viewport());
    editor->setObjectName(QStringLiteral("InplaceEditor"));
    editor->setAccessibleName(QStringLiteral("Text"));
    // Tab leaves the editor instead of typing a tab, which ends the edit through the focus-out
    // filter.
    editor->setTabChangesFocus(true);
    editor->setFrameShape(QFrame::Box);
    // The text as opened is kept, so CloseEditor writes only a real change.
    EditorOpenedWith = EditorText(item->Text);
    editor->setPlainText(EditorOpenedWith);
    editor->moveCursor(QTextCursor::End);
    editor->setGeometry(EditorRect(item));
    editor->installEventFilter(this);
    Editor = editor;
    EditedItem = item;
    editor->show();
    editor->setFocus(Qt::OtherFocusReason);
}

bool TDBPlanner::CloseEditor(bool commit)
{
    if (!Editor)
        return false;
    QPlainTextEdit *editor = Editor;
    TPlannerItem *item = EditedItem;
    // The fields are cleared first, so events the editor sends while closing reach the base filter
    // and no second close runs.
    Editor = nullptr;
    EditedItem = nullptr;
    editor->removeEventFilter(this);
    const QString text = editor->toPlainText();
    // The focus comes back here before the editor goes: hiding a focused
    // child passes the focus on as Tab does, and Tab selects the next item.
    if (editor->hasFocus() || window()->focusWidget() == editor)
        setFocus(Qt::OtherFocusReason);
    {
        // While the editor hides, focusNextPrevChild sees this flag and keeps the selection.
        const QScopedValueRollback<bool> closing(ClosingEditor, true);
        editor->hide();
    }
    // Deleted later, since the close may run inside one of the editor's own events.
    editor->deleteLater();
    // Opening and leaving the editor without a change writes nothing.
    if (!commit || !item || text == EditorOpenedWith || !Source)
        return false;
    item->Text = text;
    // Written straight to the source, without reloading; EndEdit reloads when this returns true.
    Source->WriteItem(*item);
    return true;
}

void TDBPlanner::EndEdit()
{
    // Reloads only when text was written.
    if (CloseEditor(true))
        Reload();
    viewport()->update();
}

bool TDBPlanner::eventFilter(QObject *watched, QEvent *event)
{
    // Events of other widgets, including an old editor, go to the base class.
    if (watched != Editor)
        return QAbstractScrollArea::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            CloseEditor(false);
            viewport()->update();
            return true;
        }
        // Ctrl+Enter ends the edit; a plain Enter goes on to the editor as a line break.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & Qt::ControlModifier)) {
            EndEdit();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut &&
               static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason) {
        // Leaving the editor writes its text, except when a popup such as its context menu takes
        // the focus.
        EndEdit();
    }
    // The editor still receives every event not consumed above, focus-out included.
    return false;
}
