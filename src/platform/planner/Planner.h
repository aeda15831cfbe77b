#pragma once

#include "platform/planner/DaySource.h"
#include "platform/planner/PlannerItem.h"

#include <QAbstractScrollArea>
#include <QPlainTextEdit>
#include <QPointer>
#include <memory>
#include <vector>

class TImageList;

// A day planner: the source's days side by side, each as 48 half-hour rows
// (08:00 to 20:00 active, Saturday and Sunday inactive), with the source's
// appointments as items. Overlapping items share the width side by side.
//
// Mouse: a click selects an item or cells, a drag moves an item or sizes it by
// its top or bottom edge (snapped to the half hours), a double-click on empty
// cells asks for an insert, a double-click or a click on the selected item
// edits its text in place. Keys: arrows move the cell selection (Shift
// extends it), Tab and Shift+Tab go through the items, Ins asks for an insert,
// Del deletes the selected item, F2 or Enter edits it, Ctrl+Up and Ctrl+Down
// move it by half an hour and Ctrl+Shift+Up and Ctrl+Shift+Down size it,
// Escape leaves it. Moves and sizes, by mouse or key, stay within the day
// the item shows on; each column is headed by its day. However the in-place
// editor closes, its item stays selected.
class TDBPlanner : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int RowHeight = 24;
    static constexpr int TimeBarWidth = 40;
    static constexpr int ActiveStart = 16;  // 08:00
    static constexpr int ActiveEnd = 40;    // 20:00, the first inactive row
    static constexpr int ItemSpace = 4;     // between items side by side

    explicit TDBPlanner(QWidget *parent = nullptr);
    ~TDBPlanner() override;

    TDBDaySource *ItemSource() const { return Source; }
    void SetItemSource(TDBDaySource *source);
    // Image 1 of the list, for instance, marks items whose ImageIndex is 1.
    void SetImages(const TImageList *images);

    QSize minimumSizeHint() const override;

    // The items shown, in the source's order.
    int ItemCount() const { return int(Items.size()); }
    TPlannerItem *Item(int index) const;
    int IndexOf(const TPlannerItem *item) const;  // -1 when not shown
    TPlannerItem *FindItem(const QString &key) const;

    TPlannerItem *SelectedItem() const { return Selected; }
    // Leaves the selected item (ItemExit) and selects this one (ItemSelect,
    // its row made current first); null only leaves.
    void SelectItem(TPlannerItem *item);
    bool SelectItemByKey(const QString &key);

    // A new row with a new key, 08:00 to 08:30 on the first day, selected
    // without ItemSelect: the caller sets its cells and updates it. Null while
    // no table is open (ItemInsert is not raised then).
    TPlannerItem *CreateItem();
    // ItemDelete with the item's row current, then the row is deleted and
    // every item showing it goes; no ItemExit.
    void DeleteItem(TPlannerItem *item);
    // Reloads the items from the table; the same appointment stays selected,
    // by key, without a selection event. Only when it no longer shows is it
    // left, with ItemExit. A change of the source's days or of the table's
    // open state reloads the same way.
    void Refresh();

    // The selected cells: a column and the cells From up to To (exclusive).
    int SelectionPos() const { return SelPos; }
    int SelectionFrom() const { return SelFrom; }
    int SelectionTo() const { return SelTo; }
    void SelectCells(int position, int from, int to);

    int TopRow() const;
    void SetTopRow(int row);
    bool IsEditing() const { return Editor != nullptr; }
    QPlainTextEdit *InplaceEditor() const { return Editor; }

    // The day a column shows, as its heading names it: the longest form of
    // the date that fits the heading's width.
    QString DayCaption(const QDate &day) const;

    // What an item shows within its frame: its picture where there is room
    // for it and for the start of the text, and as much of the text as fits.
    struct ItemFace {
        QRect Image;  // null when no picture is drawn
        QRect Text;
        QString Shown;  // drawn into Text, wrapped
    };
    ItemFace FaceOf(const TPlannerItem *item) const;

    // Viewport geometry, for the window and for tests.
    QRect ItemRect(const TPlannerItem *item) const;
    QRect CellRect(int position, int cell) const;
    QRect HeaderRect(int position) const;

    // Commits the in-place editor, if open; the item's text is written when changed.
    void EndEdit();

signals:
    void ItemInsert(int position, int fromCell, int toCell);
    void ItemDelete(TPlannerItem *item);
    void ItemSelect(TPlannerItem *item);
    void ItemExit(TPlannerItem *item);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TPlannerItem;
    enum class DragMode { None, Cells, Move, SizeTop, SizeBottom };

    void SourceChanged();
    bool CanInsert() const;
    void Reload();
    void LayOut();
    void UpdateScrollRange();
    void WriteItem(TPlannerItem *item);
    // The same from a mouse or key event: a refusal is reported here, as an
    // exception must not travel through Qt's event delivery.
    void WriteItemFromEvent(TPlannerItem *item);
    void OpenEditor(TPlannerItem *item);
    bool CloseEditor(bool commit);  // true when the text was written
    void MoveItemBy(TPlannerItem *item, int cells, bool sizeOnly);
    void SelectNextItem(bool forward);
    void MoveCellSelection(int rows, int columns, bool extend);
    void ShowCell(int cell);
    void ApplyDrag(const QPoint &pos);

    int Columns() const;
    int HeaderHeight() const;
    int ColumnWidth() const;
    int ColumnLeft(int position) const;
    int GridTop() const;  // viewport y of 00:00
    int ColumnAt(int x) const;
    int CellAt(int y) const;
    int YOf(planner::WallTime offset) const;  // offset into the day
    QRect EditorRect(const TPlannerItem *item) const;
    TPlannerItem *ItemAt(const QPoint &pos) const;
    DragMode EdgeAt(const TPlannerItem *item, const QPoint &pos) const;
    planner::Span DisplaySpan(const TPlannerItem *item) const;
    void PaintTimeBar(QPainter &painter);
    void PaintHeader(QPainter &painter);
    void PaintCells(QPainter &painter);
    void PaintItem(QPainter &painter, const TPlannerItem *item);

    QPointer<TDBDaySource> Source;
    const TImageList *Images = nullptr;
    std::vector<std::unique_ptr<TPlannerItem>> Items;
    TPlannerItem *Selected = nullptr;
    int SelPos = 0;
    int SelFrom = ActiveStart;
    int SelTo = ActiveStart + 1;
    int SelAnchor = ActiveStart;
    bool ScrolledOnce = false;

    DragMode Drag = DragMode::None;
    QPoint PressPos;
    bool Dragged = false;
    bool PressedSelected = false;  // the press fell on the item already selected
    TPlannerItem *DragItem = nullptr;
    planner::Span DragSpan;  // the dragged item's span while dragging
    int DragPos = 0;

    QPointer<QPlainTextEdit> Editor;
    TPlannerItem *EditedItem = nullptr;
    QString EditorOpenedWith;
    bool ClosingEditor = false;
};
