/*
 * A tree widget whose selection, focus announcements, sorting, caption editing and drag and drop
 * are decided by the program rather than by Qt. Nodes are TNodeItem objects keeping caption, info
 * pointer and images outside the model, and the Delegate draws those images from the image list.
 * selectionCommand hands Qt no selection changes; mouse and keys go through Select, which selects
 * alone, toggles or selects a range among siblings, while SelectionOrder keeps the order nodes
 * were picked. Sorting writes ranks into a hidden column and lets sortChildren move the rows.
 * Program hooks run through Succeeds, so an exception is shown and counts as refusal.
 */
#include "app/TreeView.h"

#include "platform/core/BlockPool.h"
#include "platform/core/Exception.h"
#include "platform/forms/Application.h"
#include "platform/theme/ImageList.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSet>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {
// A hidden column holds each node's rank while the program reorders
// siblings, so that Qt's own sort moves them and keeps selection, focus and
// expanded states.
constexpr int RankColumn = 1;
// Drags in this format carry only DragToken's bytes.
const QString NodesMimeType = QStringLiteral("application/x-tandrel-tree-nodes");

QByteArray DragToken(const TTreeView *tree)
{
    // Process id and tree address in decimal: process 4120 and a tree at address 4096 give
    // "4120:4096".
    return QByteArray::number(QCoreApplication::applicationPid()) + ':' +
           QByteArray::number(reinterpret_cast<quintptr>(tree));
}

// A node made by AddChild: the caption, the entry and the two images are
// plain members, so neither setting nor reading them goes through the
// model, and a node costs two allocations (the item and Qt's private part)
// where a caption kept by Qt costs five.
class TNodeItem final : public QTreeWidgetItem {
public:
    static constexpr int NodeType = QTreeWidgetItem::UserType + 1;
    // NodeType is how NodeItem tells these nodes from other items.
    explicit TNodeItem(const QString &caption) : QTreeWidgetItem(NodeType), Caption(caption) {}

    // A large file makes 100,000 nodes at a time: they come from a pool.
    static void *operator new(size_t) { return Pool().Allocate(); }
    // Every node is one block of sizeof(TNodeItem), which is why the class is final.
    static void operator delete(void *node) { Pool().Free(node); }

    QVariant data(int column, int role) const override
    {
        // Only column 0's display and edit text come from Caption; the rank column and every other
        // role stay with Qt.
        if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole))
            return Caption;
        return QTreeWidgetItem::data(column, role);
    }
    void setData(int column, int role, const QVariant &value) override
    {
        if (column != 0 || (role != Qt::DisplayRole && role != Qt::EditRole)) {
            QTreeWidgetItem::setData(column, role, value);
            return;
        }
        QString caption = value.toString();
        // Same text returns without emitDataChanged, so the model is not told of a change.
        if (caption == Caption)
            return;
        Caption = std::move(caption);
        emitDataChanged();
    }

    // The node only points at the info; it never deletes it.
    TTreeNodeInfo *Info = nullptr;
    // Image indexes; -1 until NewNode sets them.
    int Image = -1;
    int SelectedImage = -1;

private:
    static BlockPool &Pool()
    {
        // Made at the first node and shared by every tree of the program.
        static BlockPool pool(sizeof(TNodeItem));
        return pool;
    }

    QString Caption;
};

const TNodeItem *NodeItem(const QTreeWidgetItem *node)
{
    // This read-only lookup gives null for a foreign item, while the writable one below throws, so
    // reads tolerate any item and writes refuse them.
    return node && node->type() == TNodeItem::NodeType ? static_cast<const TNodeItem *>(node) : nullptr;
}

TNodeItem *NodeItem(QTreeWidgetItem *node)
{
    if (!node || node->type() != TNodeItem::NodeType)
        throw Exception(QStringLiteral("The tree node was not made by TTreeView::NewNode or AddChild"));
    return static_cast<TNodeItem *>(node);
}

int ImageFor(const QTreeWidgetItem *node, bool highlighted)
{
    const TNodeItem *item = NodeItem(node);
    // A foreign item has no image: -1 either way.
    return !item ? -1 : highlighted ? item->SelectedImage : item->Image;
}

// Images change outside the model: repaint (once, however many change).
void Repaint(const QTreeWidgetItem *node)
{
    if (QTreeWidget *tree = node->treeWidget())
        tree->viewport()->update();
}

QList<QTreeWidgetItem *> Children(const QTreeWidgetItem *owner)
{
    QList<QTreeWidgetItem *> children;
    children.reserve(owner->childCount());
    for (int i = 0; i < owner->childCount(); ++i)
        children.append(owner->child(i));
    return children;
}

QList<QTreeWidgetItem *> ExpandedNodes(QTreeWidgetItem *root)
{
    // Depth-first with an explicit stack; the order of the result does not matter to MoveTo, only
    // which nodes are in it.
    QList<QTreeWidgetItem *> expanded, pending{root};
    while (!pending.isEmpty()) {
        QTreeWidgetItem *node = pending.takeLast();
        if (node->isExpanded())
            expanded.append(node);
        pending.append(Children(node));
    }
    return expanded;
}

// The program's hooks run inside Qt's event handlers, where no exception may
// pass: it is shown, and the hook counts as having refused.
template <typename Call> bool Succeeds(const Call &call)
{
    try {
        return call();
    } catch (...) {
        TApplication::ShowException(std::current_exception());
        return false;
    }
}

template <typename Hook, typename... Args> bool Consult(const Hook &hook, bool whenUnset, Args &&...args)
{
    // whenUnset is the answer of a missing hook: OnExpanding unset allows every expansion (true),
    // OnDragOver unset accepts no drop target (false).
    return hook ? Succeeds([&] { return hook(std::forward<Args>(args)...); }) : whenUnset;
}

template <typename Hook, typename... Args> bool Notify(const Hook &hook, Args &&...args)
{
    // True when the hook is unset or returns normally; only a throw gives false.
    return !hook || Succeeds([&] {
        hook(std::forward<Args>(args)...);
        return true;
    });
}
}  // namespace

// Draws each node with its image or, while it is selected or the drop
// target, its selected image.
class TTreeView::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(TTreeView *tree) : QStyledItemDelegate(tree), Tree(tree) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Only a line editor gets the length limit.
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->setMaxLength(Tree->EditMaxLength);
        return editor;
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // The drop target is drawn as selected, so it gets the selection highlight and its
        // selected image.
        if (index == Tree->DropTarget)
            option->state |= QStyle::State_Selected;
        // The state after that adjustment chooses between Image and SelectedImage.
        const int image = ImageFor(Tree->itemFromIndex(index), option->state & QStyle::State_Selected);
        // Without a list, or with an index the list lacks, the base decoration stays.
        if (!Tree->Images || !Tree->Images->Has(image))
            return;
        option->icon = Tree->Images->Icon(image);
        option->features |= QStyleOptionViewItem::HasDecoration;
        option->decorationSize = Tree->iconSize();
    }

private:
    TTreeView *Tree;
};

TTreeView::TTreeView(QWidget *parent) : QTreeWidget(parent)
{
    // Column 0 holds captions, column 1 the ranks, hidden along with the header.
    setColumnCount(2);
    setColumnHidden(RankColumn, true);
    setHeaderHidden(true);
    constexpr int LevelIndent = 19;
    setIndentation(LevelIndent);
    setIconSize(QSize(16, 16));
    setUniformRowHeights(true);
    // Many nodes may be selected, but selectionCommand gives Qt no say: only Select changes the
    // selection.
    setSelectionMode(ExtendedSelection);
    setSelectionBehavior(SelectRows);
    setAllColumnsShowFocus(true);
    setSortingEnabled(false);
    // Only the edit key opens the editor directly; a slow second click goes through EditTimer.
    setEditTriggers(EditKeyPressed);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    // The drop target is shown by the Delegate's highlight instead.
    setDropIndicatorShown(false);
    setAutoScroll(false);  // ScrollNearEdges does it while dragging
    setItemDelegate(new Delegate(this));
    Collator.setCaseSensitivity(Qt::CaseInsensitive);
    EditTimer.setSingleShot(true);
    // The edit waits one double-click interval, so a double click in that time stops it in
    // mouseDoubleClickEvent.
    EditTimer.setInterval(QApplication::doubleClickInterval());
    // 100 ms between scroll steps while a drag rests near an edge.
    ScrollTimer.setInterval(100);

    connect(this, &QTreeWidget::currentItemChanged, this, &TTreeView::CurrentNodeChanged);
    connect(this, &QTreeView::expanded, this, &TTreeView::NodeExpanded);
    // Edits whichever node is current when the timer fires.
    connect(&EditTimer, &QTimer::timeout, this, [this] {
        if (QTreeWidgetItem *node = currentItem())
            StartEdit(node);
    });
    connect(&ScrollTimer, &QTimer::timeout, this, &TTreeView::ScrollNearEdges);
    // The caption editor counts as part of the tree.
    connect(qobject_cast<QApplication *>(QCoreApplication::instance()), &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *now) {
                // FocusChanged fires only when focus crosses the tree's boundary; moving between
                // the tree and its caption editor changes nothing.
                const bool inside = now && (now == this || isAncestorOf(now));
                if (inside == FocusInside)
                    return;
                FocusInside = inside;
                emit FocusChanged(inside);
            });
}

// Qt drops the connection only once the tree is no more than a QObject; the
// focus moves while its widgets go, and must not reach a half-destroyed tree.
TTreeView::~TTreeView()
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->disconnect(this);
}

// --- Node data and images ---

TTreeNodeInfo *TTreeView::Data(const QTreeWidgetItem *node)
{
    // A foreign item gives null rather than throwing.
    const TNodeItem *item = NodeItem(node);
    return item ? item->Info : nullptr;
}

void TTreeView::SetData(QTreeWidgetItem *node, TTreeNodeInfo *info)
{
    // Throws for a node that NewNode did not make.
    NodeItem(node)->Info = info;
}

void TTreeView::SetImages(TImageList *images)
{
    Images = images;
    // The whole view repaints, since every node's image may change.
    viewport()->update();
}

void TTreeView::SetImageIndex(QTreeWidgetItem *node, int index)
{
    NodeItem(node)->Image = index;
    Repaint(node);
}

void TTreeView::SetSelectedIndex(QTreeWidgetItem *node, int index)
{
    NodeItem(node)->SelectedImage = index;
    Repaint(node);
}

int TTreeView::ImageIndex(const QTreeWidgetItem *node)
{
    return ImageFor(node, false);
}

int TTreeView::SelectedIndex(const QTreeWidgetItem *node)
{
    return ImageFor(node, true);
}

int TTreeView::ShownImageIndex(const QTreeWidgetItem *node) const
{
    // Chooses the image the same way the Delegate draws it.
    return ImageFor(node, node->isSelected() || indexFromItem(node) == DropTarget);
}

// --- Nodes ---

QTreeWidgetItem *TTreeView::Owner(QTreeWidgetItem *parent) const
{
    return parent ? parent : invisibleRootItem();
}

int TTreeView::InsertionIndex(QTreeWidgetItem *owner, const QString &caption) const
{
    // Only text sorting places a new node; otherwise it goes last.
    if (Sort != TSortType::Text)
        return owner->childCount();
    // Binary search for the position after all equal captions: children "a","b","b","c" with
    // caption "b" end at 3, after both "b"s. It relies on the siblings already being in order.
    int low = 0, high = owner->childCount();
    while (low < high) {
        const int middle = (low + high) / 2;
        if (Collator.compare(owner->child(middle)->text(0), caption) <= 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

QTreeWidgetItem *TTreeView::NewNode(const QString &caption, TTreeNodeInfo *info, int image)
{
    auto *node = new TNodeItem(caption);
    node->Info = info;
    node->Image = node->SelectedImage = image;
    return node;
}

QTreeWidgetItem *TTreeView::AddChild(QTreeWidgetItem *parent, const QString &caption, TTreeNodeInfo *info, int image)
{
    QTreeWidgetItem *node = NewNode(caption, info, image);
    QTreeWidgetItem *owner = Owner(parent);
    owner->insertChild(InsertionIndex(owner, caption), node);
    return node;
}

bool TTreeView::MoveTo(QTreeWidgetItem *node, QTreeWidgetItem *parent, int index)
{
    // A node cannot move under itself or one of its own descendants.
    if (parent && (parent == node || HasAsParent(parent, node)))
        return false;
    QTreeWidgetItem *owner = Owner(parent);
    QTreeWidgetItem *from = Owner(node->parent());
    // A negative index or one past the count means the end: with 3 children, index 5 goes last.
    const bool toEnd = index < 0 || index > owner->childCount();
    if (owner == from) {
        // Under text sorting a node already among its siblings is in its sorted place.
        if (toEnd && Sort == TSortType::Text)
            return true;
        QList<QTreeWidgetItem *> order = Children(owner);
        order.removeOne(node);
        // The index is clamped to the list without the node: 4 siblings leave 3 after removal, so
        // index 4 becomes 3, the last place.
        order.insert(toEnd ? order.size() : std::min<qsizetype>(index, order.size()), node);
        // Reordered by ranks, so nothing leaves the view and no state is lost.
        ApplyOrder(owner, order);
        return true;
    }
    // Taking a node out of the view forgets its subtree's states: put them back.
    const QList<QTreeWidgetItem *> selection = SelectionList();
    QTreeWidgetItem *current = currentItem();
    QTreeWidgetItem *anchor = itemFromIndex(Anchor);
    QTreeWidgetItem *announced = itemFromIndex(Announced);
    const QList<QTreeWidgetItem *> expanded = ExpandedNodes(node);
    // While set, CurrentNodeChanged and NodeExpanded stay quiet: no Change is emitted and
    // OnExpanding is not asked as states come back.
    const QScopedValueRollback restoring(Restoring, true);
    from->removeChild(node);
    // To the end of a text-sorted level means its sorted place; an explicit index is used as given
    // even then.
    owner->insertChild(toEnd ? InsertionIndex(owner, node->text(0)) : index, node);
    for (QTreeWidgetItem *open : expanded)
        open->setExpanded(true);
    // Reselected in the saved pick order, so SelectionOrder comes back the same.
    selectionModel()->clearSelection();
    for (QTreeWidgetItem *selected : selection)
        SetNodeSelected(selected, true);
    if (current)
        selectionModel()->setCurrentIndex(indexFromItem(current), QItemSelectionModel::NoUpdate);
    // Taken afresh, since persistent indexes into the moved subtree went invalid when it left the
    // view.
    Anchor = indexFromItem(anchor);
    Announced = indexFromItem(announced);
    return true;
}

void TTreeView::ClearTree()
{
    EditTimer.stop();
    {
        // Both blocked, so clearing emits neither Change nor selection notices; the state below is
        // then reset by hand.
        const QSignalBlocker quietTree(this);
        const QSignalBlocker quietSelection(selectionModel());
        selectionModel()->clear();
        clear();
    }
    SelectionOrder.clear();
    Anchor = Announced = EditIndex = DropTarget = QPersistentModelIndex();
}

int TTreeView::SiblingIndex(const QTreeWidgetItem *node)
{
    auto *item = const_cast<QTreeWidgetItem *>(node);
    if (QTreeWidgetItem *parent = node->parent())
        return parent->indexOfChild(item);
    // A node with no parent and no tree has no place: -1.
    return node->treeWidget() ? node->treeWidget()->indexOfTopLevelItem(item) : -1;
}

QTreeWidgetItem *TTreeView::NextNode(const QTreeWidgetItem *node)
{
    // Pre-order: the first child, else the next sibling of the node or of its nearest ancestor
    // that has one; null after the last node.
    if (node->childCount() > 0)
        return node->child(0);
    for (; node; node = node->parent()) {
        const QTreeWidgetItem *owner = node->parent();
        if (!owner && node->treeWidget())
            owner = node->treeWidget()->invisibleRootItem();
        if (QTreeWidgetItem *sibling = owner ? owner->child(SiblingIndex(node) + 1) : nullptr)
            return sibling;
    }
    return nullptr;
}

bool TTreeView::HasAsParent(const QTreeWidgetItem *node, const QTreeWidgetItem *ancestor)
{
    for (const QTreeWidgetItem *parent = node->parent(); parent; parent = parent->parent())
        if (parent == ancestor)
            return true;
    return false;
}

void TTreeView::Walk(const std::function<void(const QModelIndex &, QTreeWidgetItem *)> &visit,
                     const QModelIndex &top) const
{
    const QAbstractItemModel *nodes = model();
    // Every descendant of top is visited, but not top itself; nodes of one level come in row
    // order, later subtrees before earlier ones.
    std::vector<QModelIndex> pending{top};  // no recursion: trees may be deep
    while (!pending.empty()) {
        const QModelIndex owner = pending.back();
        pending.pop_back();
        const int count = nodes->rowCount(owner);
        for (int row = 0; row < count; ++row) {
            const QModelIndex index = nodes->index(row, 0, owner);
            QTreeWidgetItem *node = itemFromIndex(index);
            // Only nodes with children are queued, so leaves cost no model lookups.
            if (node->childCount() > 0)
                pending.push_back(index);
            visit(index, node);
        }
    }
}

void TTreeView::ForEachNode(const std::function<void(QTreeWidgetItem *, int, bool)> &visit) const
{
    Walk([&](const QModelIndex &index, QTreeWidgetItem *node) { visit(node, index.row(), isExpanded(index)); });
}

void TTreeView::ExpandWhere(const std::function<bool(QTreeWidgetItem *)> &wanted)
{
    Walk([&](const QModelIndex &index, QTreeWidgetItem *node) {
        if (wanted(node))
            expand(index);
    });
}

// --- Selection and the focused node ---

QItemSelectionModel::SelectionFlags TTreeView::selectionCommand(const QModelIndex &, const QEvent *) const
{
    return QItemSelectionModel::NoUpdate;  // Select() decides, never Qt's own rules
}

void TTreeView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QTreeWidget::selectionChanged(selected, deselected);
    QSet<QPersistentModelIndex> dropped;
    // Deselected rows arrive once per column; each is reduced to its column 0 index.
    for (const QModelIndex &index : deselected.indexes())
        dropped.insert(index.siblingAtColumn(0));
    // Indexes of removed nodes are invalid and leave too.
    SelectionOrder.removeIf(
        [&dropped](const QPersistentModelIndex &index) { return !index.isValid() || dropped.contains(index); });
    QSet<QPersistentModelIndex> kept(SelectionOrder.cbegin(), SelectionOrder.cend());
    // Only column 0 is counted, and a node already listed keeps its place, so each node is in the
    // list once.
    for (const QModelIndex &index : selected.indexes())
        if (index.column() == 0 && !kept.contains(index))
            SelectionOrder.append(index);
}

QList<QTreeWidgetItem *> TTreeView::SelectionList() const
{
    QList<QTreeWidgetItem *> nodes;
    // Skips any index no longer selected, so the list matches the view.
    for (const QPersistentModelIndex &index : SelectionOrder)
        if (index.isValid() && selectionModel()->isSelected(index))
            nodes.append(itemFromIndex(index));
    return nodes;
}

int TTreeView::SelectionCount() const
{
    return int(SelectionList().size());
}

QTreeWidgetItem *TTreeView::Selections(int index) const
{
    // Out of range gives null.
    return SelectionList().value(index);
}

bool TTreeView::Select(QTreeWidgetItem *node, Qt::KeyboardModifiers modifiers)
{
    if (!node)
        return false;
    // Shift takes precedence over Control when both are held.
    if (modifiers & Qt::ShiftModifier) {
        if (!SelectRange(node))
            return false;
    } else if (modifiers & Qt::ControlModifier) {
        if (!ToggleSelected(node))
            return false;
    } else {
        SelectAlone(node);
        Reveal(node);
    }
    // The focus follows in every case that was accepted.
    MakeCurrent(node);
    return true;
}

// A node selected from elsewhere (a search, an import, the start) must be
// seen before a key acts on it. A folder that refuses to open keeps it hidden.
void TTreeView::Reveal(QTreeWidgetItem *node)
{
    QList<QTreeWidgetItem *> above;
    // Closed ancestors are collected outermost first, since a child cannot be shown until its
    // parent is open.
    for (QTreeWidgetItem *parent = node->parent(); parent; parent = parent->parent())
        if (!parent->isExpanded())
            above.prepend(parent);
    for (QTreeWidgetItem *parent : above) {
        parent->setExpanded(true);
        // NodeExpanded has collapsed it again when OnExpanding refused.
        if (!parent->isExpanded())
            return;
    }
    scrollToItem(node);
}

void TTreeView::SetNodeSelected(QTreeWidgetItem *node, bool selected)
{
    selectionModel()->select(indexFromItem(node),
                             (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                 QItemSelectionModel::Rows);
}

void TTreeView::SelectAlone(QTreeWidgetItem *node)
{
    // Also the anchor for the next Shift range.
    selectionModel()->select(indexFromItem(node), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    Anchor = indexFromItem(node);
}

bool TTreeView::ToggleSelected(QTreeWidgetItem *node)
{
    const QTreeWidgetItem *first = Selections(0);
    // Toggling works only on a node in view and among the siblings of the first picked node.
    if (!IsVisibleNode(node) || (first && first->parent() != node->parent()))
        return false;
    SetNodeSelected(node, !node->isSelected());
    Anchor = indexFromItem(node);
    return true;
}

bool TTreeView::SelectRange(QTreeWidgetItem *node)
{
    // Without an anchor the current node serves as one.
    QTreeWidgetItem *anchor = Anchor.isValid() ? itemFromIndex(Anchor) : currentItem();
    if (!anchor) {
        SelectAlone(node);
        return true;
    }
    if (!IsVisibleNode(node) || anchor->parent() != node->parent())
        return false;
    const QTreeWidgetItem *owner = Owner(node->parent());
    // The anchor at row 5 and the click at row 2 select rows 2 to 5.
    const int from = owner->indexOfChild(anchor), to = owner->indexOfChild(node);
    const QModelIndex first = indexFromItem(owner->child(std::min(from, to)));
    const QModelIndex last = indexFromItem(owner->child(std::max(from, to)));
    selectionModel()->select(QItemSelection(first, last),
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The range arrives top-down; reversing puts the anchor's end first, e.g. 5,4,3,2.
    if (from > to)  // picked from the anchor upwards
        std::reverse(SelectionOrder.begin(), SelectionOrder.end());
    return true;
}

bool TTreeView::IsVisibleNode(const QTreeWidgetItem *node) const
{
    for (const QTreeWidgetItem *parent = node->parent(); parent; parent = parent->parent())
        if (!parent->isExpanded())
            return false;
    return !node->isHidden();
}

void TTreeView::MakeCurrent(QTreeWidgetItem *node)
{
    const QModelIndex index = indexFromItem(node);
    // Read before setCurrentIndex, which may announce the node through CurrentNodeChanged.
    const bool moves = currentIndex() != index;
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    // A node that became current during an update was never announced.
    if (!moves && !Updating() && Announced != index)
        Announce(node);
}

void TTreeView::CurrentNodeChanged(QTreeWidgetItem *current)
{
    // Moves by MoveTo and focus changes during an update emit no Change.
    if (!Restoring && !Updating())
        Announce(current);
}

void TTreeView::Announce(QTreeWidgetItem *node)
{
    // Remembered so that MakeCurrent does not announce the same node twice.
    Announced = node ? QPersistentModelIndex(indexFromItem(node)) : QPersistentModelIndex();
    emit Change(node);
}

// --- Mouse and keyboard ---

bool TTreeView::ToggleAtBranch(QTreeWidgetItem *node, const QPoint &position)
{
    // Left of the row is the indent: a click there is always consumed, but only within one
    // indentation of the row, on a node with children, does it open or close it. With the row at x
    // 38 and indentation 19, x 19 to 37 toggles.
    const QRect rect = visualItemRect(node);
    if (position.x() >= rect.left())
        return false;
    if (position.x() >= rect.left() - indentation() && node->childCount() > 0)
        node->setExpanded(!node->isExpanded());
    return true;
}

void TTreeView::mousePressEvent(QMouseEvent *event)
{
    EditTimer.stop();
    const QPoint position = event->position().toPoint();
    ShiftDown = event->modifiers().testFlag(Qt::ShiftModifier);
    emit MouseDown(event->button(), event->modifiers(), position);
    QTreeWidgetItem *node = itemAt(position);
    // Only a left press selects; other presses only report MouseDown.
    if (event->button() != Qt::LeftButton || !node || ToggleAtBranch(node, position))
        return;
    // Set only for a press on the single selected, focused node without modifiers, the case where
    // a release may start an edit.
    ClickedFocused = node == currentItem() && SelectionCount() == 1 && node->isSelected() &&
                     !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier));
    // Persistent, so it still names the node if the change handler rebuilds the tree.
    const QPersistentModelIndex pressed(indexFromItem(node));
    // Qt only keeps track of the press for a drag now, unless the change
    // handler rebuilt or reselected meanwhile.
    if (Select(node, event->modifiers()) && pressed == currentIndex())
        QTreeWidget::mousePressEvent(event);
}

void TTreeView::mouseReleaseEvent(QMouseEvent *event)
{
    // A second, slow click on the focused node edits its caption.
    const bool slowClick =
        ClickedFocused && event->button() == Qt::LeftButton && itemAt(event->position().toPoint()) == currentItem();
    ClickedFocused = false;
    QTreeWidget::mouseReleaseEvent(event);
    if (slowClick)
        EditTimer.start();
}

void TTreeView::mouseDoubleClickEvent(QMouseEvent *event)
{
    EditTimer.stop();
    // A double click cancels the edit a slow click scheduled.
    QTreeWidget::mouseDoubleClickEvent(event);
    ClickedFocused = false;
}

std::optional<QAbstractItemView::CursorAction> TTreeView::CursorActionOf(int key)
{
    switch (key) {
    case Qt::Key_Up:
        return MoveUp;
    case Qt::Key_Down:
        return MoveDown;
    case Qt::Key_Left:
        return MoveLeft;
    case Qt::Key_Right:
        return MoveRight;
    case Qt::Key_Home:
        return MoveHome;
    case Qt::Key_End:
        return MoveEnd;
    case Qt::Key_PageUp:
        return MovePageUp;
    case Qt::Key_PageDown:
        return MovePageDown;
    default:
        return std::nullopt;
    }
}

void TTreeView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::SelectAll))
        return;  // it would select nodes of every level
    // The asterisk opens the focused node's whole subtree.
    if (event->key() == Qt::Key_Asterisk && currentItem()) {
        FullExpand(currentItem());
        return;
    }
    const std::optional<CursorAction> action = CursorActionOf(event->key());
    // Other keys, and every key while a caption is edited, go to Qt.
    if (!action || IsEditing()) {
        QTreeWidget::keyPressEvent(event);
        return;
    }
    // Qt's moveCursor finds the target, but Select applies it; only Shift is passed, so Control
    // with an arrow selects the node alone.
    QTreeWidgetItem *node = itemFromIndex(moveCursor(*action, event->modifiers()));
    if (node && node != currentItem()) {
        Select(node, event->modifiers() & Qt::ShiftModifier);
        scrollTo(currentIndex());
    }
    // Accepted even when nothing moved, so the key goes no further.
    event->accept();
}

void TTreeView::keyboardSearch(const QString &search)
{
    // Qt's search only moves the focus: let it find the node quietly, then
    // select that node the ordinary way.
    const QPersistentModelIndex before = currentIndex();
    QModelIndex found;
    {
        // With the selection model quiet, the search's focus move reaches neither
        // CurrentNodeChanged nor Change.
        const QSignalBlocker quiet(selectionModel());
        QTreeWidget::keyboardSearch(search);
        found = currentIndex();
        // The focus goes back, so Select starts from the real previous node.
        selectionModel()->setCurrentIndex(before, QItemSelectionModel::NoUpdate);
    }
    if (found != before)
        Select(itemFromIndex(found));
}

// --- Expanding ---

void TTreeView::NodeExpanded(const QModelIndex &index)
{
    // A refused expansion is closed right away; during MoveTo nothing is asked.
    if (!Restoring && !Consult(OnExpanding, true, itemFromIndex(index)))
        collapse(index);
}

void TTreeView::FullExpand(QTreeWidgetItem *node)
{
    scheduleDelayedItemsLayout();  // store each expansion now, lay out once
    const QModelIndex top = node ? indexFromItem(node) : QModelIndex();
    // Walk skips the node itself, so it is opened here when it has children.
    if (node && node->childCount() > 0)
        expand(top);
    // By index, in one walk: expanding node by node searches each one's siblings.
    Walk(
        [this](const QModelIndex &index, QTreeWidgetItem *each) {
            if (each->childCount() > 0)
                expand(index);
        },
        top);
}

// --- Updates ---

void TTreeView::BeginUpdate()
{
    // Nested calls count: Begin, Begin, End keeps updates off until the second End.
    if (UpdateCount++ == 0)
        setUpdatesEnabled(false);
    scheduleDelayedItemsLayout();  // nodes added or expanded meanwhile are laid out once
}

void TTreeView::EndUpdate()
{
    // An extra End is ignored, so the count never goes below zero.
    if (UpdateCount > 0 && --UpdateCount == 0)
        setUpdatesEnabled(true);
}

// --- Sorting ---

bool TTreeView::TextLess(QStringView first, QStringView second) const
{
    return Collator.compare(first, second) < 0;
}

TTreeView::TLess TTreeView::TextOrder() const
{
    return [this](QTreeWidgetItem *first, QTreeWidgetItem *second) {
        // Top-level nodes then never compare less, so the stable sort leaves them in place while
        // their children still sort.
        if (KeepTopLevelOrder && !first->parent())
            return false;
        return TextLess(first->text(0), second->text(0));
    };
}

void TTreeView::AlphaSort(QTreeWidgetItem *parent)
{
    SortLevels(Owner(parent), TextOrder());
}

void TTreeView::CustomSort(const TCompare &compare, QTreeWidgetItem *parent)
{
    // Compares that answer "after or equal" for both orders of two nodes
    // (as CompareByFlags does for equal values) leave those nodes in place.
    SortLevels(Owner(parent), [&compare](QTreeWidgetItem *first, QTreeWidgetItem *second) {
        // True only when first is strictly before: second is after first and first is not after
        // second.
        return compare(second, first) > 0 && compare(first, second) <= 0;
    });
}

void TTreeView::SetSortType(TSortType type, bool sortNow)
{
    Sort = type;
    if (Sort == TSortType::Text && sortNow)
        AlphaSort();
}

bool TTreeView::FlagsOrder(QTreeWidgetItem *first, QTreeWidgetItem *second)
{
    // Every node compared needs info, which Data finds; flags compare as unsigned.
    return uint32_t(Data(first)->Flags) < uint32_t(Data(second)->Flags);
}

int TTreeView::CompareByFlags(QTreeWidgetItem *first, QTreeWidgetItem *second)
{
    // Through CustomSort, compare(second, first) > 0 means second is not below first and
    // compare(first, second) <= 0 means first is below second; together just first below second.
    return FlagsOrder(first, second) ? 0 : 1;
}

void TTreeView::SortByFlags()
{
    // The whole tree, every level.
    SortLevels(invisibleRootItem(), FlagsOrder);  // as CustomSort(CompareByFlags), with half the compares
}

void TTreeView::SortLevels(QTreeWidgetItem *owner, const TLess &less)
{
    QList<QTreeWidgetItem *> pending{owner};  // no recursion: trees may be deep
    // Each level is sorted before its children are queued; only nodes with children are queued.
    while (!pending.isEmpty())
        for (QTreeWidgetItem *child : SortLevel(pending.takeLast(), less))
            if (child->childCount() > 0)
                pending.append(child);
}

QList<QTreeWidgetItem *> TTreeView::SortLevel(QTreeWidgetItem *owner, const TLess &less)
{
    QList<QTreeWidgetItem *> order = Children(owner);
    if (std::is_sorted(order.begin(), order.end(), less))
        return order;  // the usual case after loading rows in order
    // Stable, so nodes that compare equal keep their present order.
    std::stable_sort(order.begin(), order.end(), less);
    ApplyOrder(owner, order);
    return order;
}

void TTreeView::ApplyOrder(QTreeWidgetItem *owner, const QList<QTreeWidgetItem *> &order)
{
    {
        // Ranks 0 to n-1 in the wanted order; sortChildren then moves the rows, keeping selection,
        // focus and expansion.
        const QSignalBlocker quiet(model());  // ranks are never shown
        for (int rank = 0; rank < order.size(); ++rank)
            order[rank]->setData(RankColumn, Qt::DisplayRole, rank);
    }
    owner->sortChildren(RankColumn, Qt::AscendingOrder);
}

// --- Editing captions ---

bool TTreeView::StartEdit(QTreeWidgetItem *node)
{
    scrollToItem(node);
    // AllEditTriggers makes edit skip the trigger check.
    return edit(indexFromItem(node), AllEditTriggers, nullptr);
}

bool TTreeView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // Only a new edit with an allowed trigger asks OnEditing; everything else goes straight to Qt.
    const bool opens = index.isValid() && !IsEditing() && (trigger == AllEditTriggers || (editTriggers() & trigger));
    if (!opens)
        return QTreeWidget::edit(index, trigger, event);
    QTreeWidgetItem *node = itemFromIndex(index);
    if (!Consult(OnEditing, true, node))
        return false;
    // The editable flag is set only here, so no other path edits a caption; it stays set after the
    // edit.
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    EditIndex = indexFromItem(node);
    return QTreeWidget::edit(EditIndex, trigger, event);
}

void TTreeView::EndEdit()
{
    if (!IsEditing())
        return;
    // No editor open means nothing to commit.
    QWidget *editor = indexWidget(EditIndex);
    if (!editor)
        return;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TTreeView::ClearHooks()
{
    OnEditing = nullptr;
    OnEdited = nullptr;
    OnExpanding = nullptr;
    OnStartDrag = nullptr;
    OnDragOver = nullptr;
    OnDragDrop = nullptr;
}

void TTreeView::commitData(QWidget *editor)
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    QTreeWidgetItem *node = itemFromIndex(EditIndex);
    if (!line || !node)
        return;
    QString text = line->text();
    // The caption changes only if OnEdited is unset or returns without throwing.
    if (!Notify(OnEdited, node, text))
        return;  // the handler failed: the caption stays as stored
    node->setText(0, text);
    // Only the edited node's level is resorted.
    if (Sort == TSortType::Text)
        SortLevel(Owner(node->parent()), TextOrder());
}

// --- Drag and drop: the program moves the nodes ---

void TTreeView::startDrag(Qt::DropActions)
{
    // The drag goes ahead even if OnStartDrag throws.
    Notify(OnStartDrag);
    auto *drag = new QDrag(this);
    drag->setMimeData(NodesMimeData());
    drag->exec(Qt::MoveAction);  // whatever moved, the drop handler moved it
}

QMimeData *TTreeView::NodesMimeData() const
{
    // Names this tree in this process: another tree, or another copy of the
    // program, cannot hand over nodes.
    auto *data = new QMimeData;
    data->setData(NodesMimeType, DragToken(this));
    return data;
}

bool TTreeView::IsOwnDrag(const QMimeData *data) const
{
    // The whole token must match: another process differs in its id, another tree in its address.
    return data && data->data(NodesMimeType) == DragToken(this);
}

void TTreeView::dragEnterEvent(QDragEnterEvent *event)
{
    if (IsOwnDrag(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

QTreeWidgetItem *TTreeView::AcceptedTarget(QDropEvent *event)
{
    if (!IsOwnDrag(event->mimeData()))
        return nullptr;
    QTreeWidgetItem *target = itemAt(event->position().toPoint());
    // With OnDragOver unset no target is accepted.
    return target && Consult(OnDragOver, false, target, event) ? target : nullptr;
}

void TTreeView::dragMoveEvent(QDragMoveEvent *event)
{
    DragPosition = event->position().toPoint();
    // Scrolls once now; the timer keeps scrolling every 100 ms while the mouse rests.
    ScrollNearEdges();
    ScrollTimer.start();
    QTreeWidgetItem *target = AcceptedTarget(event);
    // The highlight follows the accepted target and goes when there is none.
    SetDropTarget(target);
    if (!target) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void TTreeView::dragLeaveEvent(QDragLeaveEvent *event)
{
    ScrollTimer.stop();
    SetDropTarget(nullptr);
    event->accept();
}

void TTreeView::dropEvent(QDropEvent *event)
{
    ScrollTimer.stop();
    // Cleared before the hook runs, so the hook sees the view without the drop highlight.
    SetDropTarget(nullptr);
    QTreeWidgetItem *target = AcceptedTarget(event);
    if (!target) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    // OnDragDrop moves the nodes, for example with MoveTo.
    Notify(OnDragDrop, target);
}

void TTreeView::SetDropTarget(QTreeWidgetItem *node)
{
    const QPersistentModelIndex index(node ? indexFromItem(node) : QModelIndex());
    // An unchanged target skips the repaint.
    if (index == DropTarget)
        return;
    DropTarget = index;
    viewport()->update();
}

void TTreeView::ScrollNearEdges()
{
    // Within half a line of an edge the view scrolls: a line up or down, a
    // page sideways.
    const int margin = std::abs(fontMetrics().height() / 2);
    const QRect area = viewport()->rect();
    if (DragPosition.y() < margin)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (DragPosition.y() > area.height() - margin)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    if (DragPosition.x() < margin)
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
    else if (DragPosition.x() > area.width() - margin)
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
}
