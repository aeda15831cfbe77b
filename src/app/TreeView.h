#pragma once

#include "store/ListRecords.h"

#include <QCollator>
#include <QPersistentModelIndex>
#include <QTimer>
#include <QTreeWidget>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>

class TImageList;

enum class TSortType { None, Text };

// The item tree: a QTreeWidget that behaves like the tree control the
// program was designed around. Every node points back to its entry and has
// two images; several nodes may be selected, but only siblings, and the
// order in which the user picked them is kept; captions are edited in place
// behind a veto; drag and drop is left entirely to the program (Qt never
// moves a node by itself); updates can be bracketed, and sorting happens
// only when the program asks for it.
//
// Nodes are made with NewNode or AddChild; the node functions below throw
// for a plain QTreeWidgetItem.
// The selection belongs to this class: select with Select(), not with
// setCurrentItem() or QTreeWidgetItem::setSelected(). Clear with ClearTree(),
// never with clear().
class TTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TTreeView(QWidget *parent = nullptr);
    ~TTreeView() override;

    // The entry behind a node (null when none was set, or for a plain
    // QTreeWidgetItem).
    static TTreeNodeInfo *Data(const QTreeWidgetItem *node);
    static void SetData(QTreeWidgetItem *node, TTreeNodeInfo *info);

    // Images by index into the shared image list: the image shows while the
    // node is not selected, the selected image while it is.
    void SetImages(TImageList *images);
    static void SetImageIndex(QTreeWidgetItem *node, int index);
    static void SetSelectedIndex(QTreeWidgetItem *node, int index);
    static int ImageIndex(const QTreeWidgetItem *node);     // -1 when none
    static int SelectedIndex(const QTreeWidgetItem *node);  // -1 when none
    int ShownImageIndex(const QTreeWidgetItem *node) const;

    // A node not yet in any tree: build a whole subtree away from the view,
    // then hand it over at once (addTopLevelItems, addChild). image is both
    // its image and its selected image.
    static QTreeWidgetItem *NewNode(const QString &caption, TTreeNodeInfo *info = nullptr, int image = -1);
    // Adds a node as the last child of parent (null: a top-level node), or at
    // its alphabetical place while the sort type is Text; image is both its
    // image and its selected image.
    QTreeWidgetItem *AddChild(QTreeWidgetItem *parent, const QString &caption, TTreeNodeInfo *info = nullptr,
                              int image = -1);
    // Moves a node with its subtree to position index among parent's
    // children (null: top level; -1: the end, or its alphabetical place with
    // sort type Text). Selection, current node and expanded states are kept
    // and no Change is raised. Refused (false) when parent lies inside node.
    bool MoveTo(QTreeWidgetItem *node, QTreeWidgetItem *parent, int index = -1);
    // Deletes every node. Nobody is told: no Change, no selection signal, so
    // no handler can meet a node whose entry was already freed.
    void ClearTree();

    // Node relations that do not depend on what is expanded.
    static int SiblingIndex(const QTreeWidgetItem *node);
    static QTreeWidgetItem *NextNode(const QTreeWidgetItem *node);  // depth first
    static bool HasAsParent(const QTreeWidgetItem *node, const QTreeWidgetItem *ancestor);
    // Visits every node, depth first, with its place among its siblings and
    // whether it is expanded, in one pass: asking each node for either
    // searches its siblings.
    void ForEachNode(const std::function<void(QTreeWidgetItem *node, int index, bool expanded)> &visit) const;
    // Expands every node that wanted picks, in one pass for the same reason;
    // each expansion is put to OnExpanding.
    void ExpandWhere(const std::function<bool(QTreeWidgetItem *node)> &wanted);

    // The focused node: the one the program shows.
    QTreeWidgetItem *Selected() const { return currentItem(); }
    // Selects like a click with these modifiers: none selects the node
    // alone, Ctrl adds or removes it, Shift selects the siblings from the
    // anchor to it. Multiple selection holds only siblings of the first
    // selected node that are visible; anything else is refused (false).
    // The node becomes the focused node; Change is raised unless updating.
    // Selected alone, a node is also shown: its folders open (Reveal).
    bool Select(QTreeWidgetItem *node, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Opens the folders above the node and scrolls it into view; a folder
    // that refuses to open keeps it hidden.
    void Reveal(QTreeWidgetItem *node);
    int SelectionCount() const;
    QTreeWidgetItem *Selections(int index) const;  // in the order selected
    QList<QTreeWidgetItem *> SelectionList() const;

    // Whether Shift was held at the last mouse press on the tree.
    bool ShiftAtMouseDown() const { return ShiftDown; }

    // Nested update brackets: no repaint and no Change until the outermost
    // EndUpdate. A focused node that moves meanwhile is not announced later;
    // the program selects the node it wants afterwards.
    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return UpdateCount > 0; }

    // Sorting happens only on these calls (and, with sort type Text, when a
    // node is added, moved or renamed). A compare returns a positive value
    // when the first node belongs after the second; zero or negative keeps
    // them as they stand. Each sorts the children of parent (null: the top
    // level) and all levels below.
    using TCompare = std::function<int(QTreeWidgetItem *, QTreeWidgetItem *)>;
    void AlphaSort(QTreeWidgetItem *parent = nullptr);  // captions, case-insensitive
    void CustomSort(const TCompare &compare, QTreeWidgetItem *parent = nullptr);
    // Text sorts at once (unless the nodes are known to be in order already)
    // and keeps the order from then on.
    void SetSortType(TSortType type, bool sortNow = true);
    // The order of the top-level nodes stays as built under sort type Text
    // (the database's root first, the recycle bin last).
    bool KeepTopLevelOrder = false;
    TSortType SortType() const { return Sort; }
    void SortByText() { AlphaSort(); }
    void SortByFlags();
    // 1 when the first entry's Flags is greater than or equal to the
    // second's as unsigned numbers, else 0: entries with Flags -1 go last.
    static int CompareByFlags(QTreeWidgetItem *first, QTreeWidgetItem *second);
    // The order of sort type Text, for captions of nodes not made yet.
    bool TextLess(QStringView first, QStringView second) const;
    const QCollator &TextCollator() const { return Collator; }

    // Expands node and every node below it (null: the whole tree); each
    // expansion is put to OnExpanding.
    void FullExpand(QTreeWidgetItem *node = nullptr);

    // Opens the caption editor, after OnEditing allowed it.
    bool StartEdit(QTreeWidgetItem *node);
    bool IsEditing() const { return state() == EditingState; }
    // Commits the caption being typed, as Enter does, and closes the editor.
    void EndEdit();
    // Forgets every hook, so nothing calls back into an owner on its way out.
    void ClearHooks();
    void SetEditMaxLength(int length) { EditMaxLength = length; }

    // Hooks of the program. An exception thrown by one is shown and counts as
    // a refusal.
    std::function<bool(QTreeWidgetItem *)> OnEditing;                 // false: no editor
    std::function<void(QTreeWidgetItem *, QString &)> OnEdited;       // edit committed; may change the text
    std::function<bool(QTreeWidgetItem *)> OnExpanding;               // false: the node stays closed
    std::function<void()> OnStartDrag;                                // a drag of the selected nodes begins
    std::function<bool(QTreeWidgetItem *, QDropEvent *)> OnDragOver;  // accept a drop on this node?
    std::function<void(QTreeWidgetItem *)> OnDragDrop;                // dropped on this node

signals:
    // The focused node changed, by the user or by code (not while updating).
    void Change(QTreeWidgetItem *node);
    // The focus entered (true) or left (false) the tree and its caption editor.
    void FocusChanged(bool hasFocus);
    // Any mouse press, before the tree acts on it; position in viewport
    // coordinates (itemAt). A right click selects nothing by itself.
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint &position);

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyboardSearch(const QString &search) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void commitData(QWidget *editor) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // What a drag of this tree's nodes carries; drops are taken only from it.
    QMimeData *NodesMimeData() const;
    bool IsOwnDrag(const QMimeData *data) const;

private:
    class Delegate;
    using TLess = std::function<bool(QTreeWidgetItem *, QTreeWidgetItem *)>;

    // Visits every node below top (the invalid index: the whole tree).
    void Walk(const std::function<void(const QModelIndex &index, QTreeWidgetItem *node)> &visit,
              const QModelIndex &top = {}) const;
    void CurrentNodeChanged(QTreeWidgetItem *current);
    void Announce(QTreeWidgetItem *node);
    void MakeCurrent(QTreeWidgetItem *node);
    void SelectAlone(QTreeWidgetItem *node);
    bool ToggleSelected(QTreeWidgetItem *node);
    bool SelectRange(QTreeWidgetItem *node);
    void SetNodeSelected(QTreeWidgetItem *node, bool selected);
    bool IsVisibleNode(const QTreeWidgetItem *node) const;
    static std::optional<CursorAction> CursorActionOf(int key);
    bool ToggleAtBranch(QTreeWidgetItem *node, const QPoint &position);
    void NodeExpanded(const QModelIndex &index);
    QTreeWidgetItem *Owner(QTreeWidgetItem *parent) const;
    int InsertionIndex(QTreeWidgetItem *owner, const QString &caption) const;
    TLess TextOrder() const;
    static bool FlagsOrder(QTreeWidgetItem *first, QTreeWidgetItem *second);
    void SortLevels(QTreeWidgetItem *owner, const TLess &less);
    QList<QTreeWidgetItem *> SortLevel(QTreeWidgetItem *owner, const TLess &less);
    void ApplyOrder(QTreeWidgetItem *owner, const QList<QTreeWidgetItem *> &order);
    void ScrollNearEdges();
    void SetDropTarget(QTreeWidgetItem *node);
    QTreeWidgetItem *AcceptedTarget(QDropEvent *event);

    TImageList *Images = nullptr;
    int UpdateCount = 0;
    TSortType Sort = TSortType::None;
    QCollator Collator;
    QList<QPersistentModelIndex> SelectionOrder;
    QPersistentModelIndex Anchor;     // where a Shift range starts
    QPersistentModelIndex Announced;  // the node the last Change named
    QPersistentModelIndex EditIndex;  // the node whose caption is edited
    QPersistentModelIndex DropTarget;
    bool Restoring = false;  // MoveTo puts back what the move took away
    bool ShiftDown = false;
    bool FocusInside = false;
    bool ClickedFocused = false;  // a plain press on the focused node: a slow click edits
    // A line edit's own limit, until the window sets its own.
    int EditMaxLength = std::numeric_limits<int16_t>::max();
    QTimer EditTimer;
    QTimer ScrollTimer;
    QPoint DragPosition;

    friend class Delegate;
};

// Keeps the tree in an update bracket for one scope, on every way out.
class TTreeUpdate {
public:
    explicit TTreeUpdate(TTreeView *tree) : Tree(tree) { Tree->BeginUpdate(); }
    ~TTreeUpdate() { Tree->EndUpdate(); }
    TTreeUpdate(const TTreeUpdate &) = delete;
    TTreeUpdate &operator=(const TTreeUpdate &) = delete;

private:
    TTreeView *Tree;
};
