/*
 * Exercises TTreeView on a widget that is really shown. The TreeView fixture adds nodes that each
 * point to a TTreeNodeInfo kept in a deque, and records every Change signal, with an optional
 * OnChange hook for tests that rebuild the tree from inside the handler. SampleTree adds a
 * two-folder layout on top. Tests drive the tree with real mouse and key events through QTest,
 * call its protected drag handlers through TestTree, or call its methods directly. They then
 * compare captions, selection order and the Change log, and in one case the pixels painted in the
 * viewport.
 */
#include "app/TreeView.h"
#include "platform/core/Exception.h"
#include "platform/forms/Dialogs.h"
#include "platform/theme/ImageList.h"

#include <QApplication>
#include <QDrag>
#include <QLineEdit>
#include <QMimeData>
#include <QPixmap>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <deque>
#include <gtest/gtest.h>
#include <ostream>
#include <set>

// Lets gtest print a QString as quoted text in failure messages; gtest finds this overload by
// argument-dependent lookup.
static void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {
// Reaches the drag-and-drop handlers the way Qt's drag loop would.
class TestTree : public TTreeView {
public:
    using TTreeView::dragMoveEvent;
    using TTreeView::dropEvent;
    using TTreeView::NodesMimeData;
};

class TreeView : public ::testing::Test {
protected:
    TreeView()
    {
        // The tree is given a size and shown, so visualItemRect returns real rows for the
        // simulated clicks and drags.
        Tree.resize(300, 400);
        Tree.show();
        QObject::connect(&Tree, &TTreeView::Change, [this](QTreeWidgetItem *node) {
            Changes.push_back(node);
            if (OnChange)
                OnChange(node);
        });
    }

    // A node with an entry of its own, as the program builds them.
    QTreeWidgetItem *Add(QTreeWidgetItem *parent, const QString &title, int flags = 0)
    {
        // emplace_back on a deque leaves the earlier entries where they are, so every node's
        // pointer to its entry stays valid as more nodes are added. Entry and node then point at
        // each other.
        TTreeNodeInfo &info = Infos.emplace_back();
        info.Title = title;
        info.Flags = flags;
        info.Node = Tree.AddChild(parent, title, &info);
        return info.Node;
    }

    void Click(QTreeWidgetItem *node, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Clicks the centre of the node's row in viewport coordinates, so the node has to be
        // visible for the click to land on it.
        QTest::mouseClick(Tree.viewport(), Qt::LeftButton, modifiers, Tree.visualItemRect(node).center());
    }

    static QStringList Captions(const QList<QTreeWidgetItem *> &nodes)
    {
        QStringList captions;
        for (const QTreeWidgetItem *node : nodes)
            captions << node->text(0);
        return captions;
    }

    // Captions come in the order SelectionList gives them, which the tests below show is the order
    // in which the nodes were picked.
    QStringList Selection() const { return Captions(Tree.SelectionList()); }

    static QStringList ChildCaptions(const QTreeWidgetItem *owner)
    {
        QStringList captions;
        for (int i = 0; i < owner->childCount(); ++i)
            captions << owner->child(i)->text(0);
        return captions;
    }

    // Top-level nodes are read as children of the tree's invisible root item.
    QStringList TopCaptions() const { return ChildCaptions(Tree.invisibleRootItem()); }

    TestTree Tree;
    std::deque<TTreeNodeInfo> Infos;
    std::vector<QTreeWidgetItem *> Changes;
    // Called after each Change has been logged. Left empty unless a test needs to act inside the
    // handler.
    std::function<void(QTreeWidgetItem *)> OnChange;
};

// A sample tree: folder A with a1..a4, folder B with b1, both expanded.
class SampleTree : public TreeView {
protected:
    SampleTree()
    {
        A = Add(nullptr, "A");
        for (const char *name : {"a1", "a2", "a3", "a4"})
            Add(A, name);
        B = Add(nullptr, "B");
        B1 = Add(B, "b1");
        A->setExpanded(true);
        B->setExpanded(true);
    }

    QTreeWidgetItem *Child(int index) const { return A->child(index); }

    QTreeWidgetItem *A, *B, *B1;
};

QIcon SolidIcon(const QColor &colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// Qt tints the icon of a selected row with the highlight, so pixels are
// told apart by their dominant colours.
bool Greenish(QRgb pixel)
{
    // The thresholds allow for the highlight tint while still telling green apart from magenta.
    return qGreen(pixel) > 150 && qRed(pixel) < 100 && qBlue(pixel) < 100;
}

bool Magentaish(QRgb pixel)
{
    return qRed(pixel) > 150 && qBlue(pixel) > 150 && qGreen(pixel) < 100;
}

int PixelsOf(const QImage &image, const QRect &area, bool (*colour)(QRgb))
{
    // QRect's right() and bottom() are inclusive, so every pixel of the row is counted once.
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += colour(image.pixel(x, y));
    return count;
}
}  // namespace

TEST_F(TreeView, NodePointsBackToItsEntry)
{
    QTreeWidgetItem *node = Add(nullptr, "Contacts");
    EXPECT_EQ(TTreeView::Data(node), &Infos.back());
    EXPECT_EQ(TTreeView::Data(node)->Node, node);
    // Without an entry, the one image index given is used for both the normal and the selected
    // image, here 202.
    QTreeWidgetItem *bare = Tree.AddChild(node, "bare", nullptr, 202);
    EXPECT_EQ(TTreeView::Data(bare), nullptr);
    TTreeNodeInfo later;
    TTreeView::SetData(bare, &later);
    EXPECT_EQ(TTreeView::Data(bare), &later);
    EXPECT_EQ(TTreeView::ImageIndex(bare), 202);
    EXPECT_EQ(TTreeView::SelectedIndex(bare), 202);

    // A subtree built away from the view keeps what it was given.
    TTreeNodeInfo detached;
    // NewNode builds a node apart from the view. After addTopLevelItem the folder keeps its entry
    // and image 205, and its child made without an entry has none.
    QTreeWidgetItem *folder = TTreeView::NewNode("folder", &detached, 205);
    folder->addChild(TTreeView::NewNode("child"));
    Tree.addTopLevelItem(folder);
    EXPECT_EQ(TTreeView::Data(folder), &detached);
    EXPECT_EQ(Tree.ShownImageIndex(folder), 205);
    EXPECT_EQ(TTreeView::Data(folder->child(0)), nullptr);

    // A node made behind the tree's back has no entry to give.
    QTreeWidgetItem foreign(QStringList("foreign"));
    EXPECT_EQ(TTreeView::Data(&foreign), nullptr);
    // A plain QTreeWidgetItem has nowhere to store an entry, so reading gives nullptr and writing
    // throws.
    EXPECT_THROW(TTreeView::SetData(&foreign, &later), Exception);
}

TEST_F(TreeView, CaptionChangesReachTheViewAndTheEditor)
{
    QTreeWidgetItem *node = Add(nullptr, "Old");
    const QModelIndex index = Tree.model()->index(0, 0);
    QSignalSpy changed(Tree.model(), &QAbstractItemModel::dataChanged);
    node->setText(0, "New");
    EXPECT_EQ(Tree.model()->data(index).toString(), "New");
    // One dataChanged for the real change. Setting the same text again must not send a second one.
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>(), index);
    node->setText(0, "New");
    EXPECT_EQ(changed.size(), 1);  // unchanged: nothing to repaint
    EXPECT_TRUE(Tree.model()->setData(index, QStringLiteral("Typed")));
    EXPECT_EQ(node->text(0), "Typed");

    ASSERT_TRUE(Tree.StartEdit(node));
    auto *editor = Tree.findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "Typed");
}

TEST_F(TreeView, SelectedNodeShowsItsSelectedImage)
{
    TImageList images;
    // Index 205 is green and 206 is magenta. A 16×16 icon has 256 pixels, so more than 100 of them
    // means the icon is really drawn in the row.
    images.Add(205, SolidIcon(Qt::green));
    images.Add(206, SolidIcon(Qt::magenta));
    Tree.SetImages(&images);
    QTreeWidgetItem *folder = Add(nullptr, "folder");
    QTreeWidgetItem *other = Add(nullptr, "other");
    for (QTreeWidgetItem *node : {folder, other}) {
        TTreeView::SetImageIndex(node, 205);
        TTreeView::SetSelectedIndex(node, 206);
    }
    const auto drawn = [&](bool (*colour)(QRgb)) {
        return PixelsOf(Tree.viewport()->grab().toImage(), Tree.visualItemRect(folder), colour);
    };

    EXPECT_EQ(Tree.ShownImageIndex(folder), 205);
    EXPECT_GT(drawn(Greenish), 100);
    EXPECT_EQ(drawn(Magentaish), 0);

    // Selecting the folder switches both the reported image index and the painted pixels to 206.
    // Selecting another node switches them back.
    Tree.Select(folder);
    EXPECT_EQ(Tree.ShownImageIndex(folder), 206);
    EXPECT_EQ(drawn(Greenish), 0);
    EXPECT_GT(drawn(Magentaish), 100);

    Tree.Select(other);
    EXPECT_EQ(Tree.ShownImageIndex(folder), 205);
    EXPECT_GT(drawn(Greenish), 100);
}

TEST_F(SampleTree, CtrlAndShiftSelectSiblingsOnlyInTheOrderPicked)
{
    Click(Child(1));
    EXPECT_EQ(Selection(), QStringList({"a2"}));
    // Ctrl adds siblings in the order they are picked, not in tree order.
    Click(Child(3), Qt::ControlModifier);
    EXPECT_EQ(Selection(), QStringList({"a2", "a4"}));

    Changes.clear();
    Click(B1, Qt::ControlModifier);  // not a sibling: refused
    EXPECT_EQ(Selection(), QStringList({"a2", "a4"}));
    EXPECT_EQ(Tree.Selected(), Child(3));
    EXPECT_TRUE(Changes.empty());

    // a1 goes to the end of the list as the third pick and becomes the focused node, with a single
    // Change.
    Click(Child(0), Qt::ControlModifier);
    EXPECT_EQ(Selection(), QStringList({"a2", "a4", "a1"}));
    EXPECT_EQ(Tree.Selections(2), Child(0));
    EXPECT_EQ(Tree.Selected(), Child(0));
    EXPECT_EQ(Changes, std::vector<QTreeWidgetItem *>{Child(0)});

    Click(Child(3), Qt::ControlModifier);  // picked again: dropped
    EXPECT_EQ(Selection(), QStringList({"a2", "a1"}));

    Click(Child(2), Qt::ShiftModifier);  // from the last Ctrl-picked node
    // The range from a4 to a3 replaces the earlier selection and is listed starting from the
    // anchor.
    EXPECT_EQ(Selection(), QStringList({"a4", "a3"}));
    // b1 is not a sibling of the anchor, so Shift leaves the two selected nodes as they are.
    Click(B1, Qt::ShiftModifier);
    EXPECT_EQ(Selection(), QStringList({"a4", "a3"}));
    EXPECT_EQ(Tree.SelectionCount(), 2);

    Click(B1);
    EXPECT_EQ(Selection(), QStringList({"b1"}));
    Click(B, Qt::ShiftModifier);  // B's parent is not b1's
    EXPECT_EQ(Selection(), QStringList({"b1"}));
    EXPECT_EQ(Tree.Selected(), B1);
}

TEST_F(SampleTree, HiddenNodesAreNeverAddedToASelection)
{
    Tree.Select(Child(0));
    // Collapsing A hides its children. Ctrl and Shift picks of them return false and the selection
    // keeps its one node.
    A->setExpanded(false);
    EXPECT_FALSE(Tree.Select(Child(1), Qt::ControlModifier));
    EXPECT_FALSE(Tree.Select(Child(2), Qt::ShiftModifier));
    EXPECT_EQ(Tree.SelectionCount(), 1);
}

TEST_F(SampleTree, ArrowKeysMoveTheSelectionAndShiftExtendsIt)
{
    Tree.setFocus();
    Click(Child(0));
    Changes.clear();
    QTest::keyClick(&Tree, Qt::Key_Down);
    EXPECT_EQ(Selection(), QStringList({"a2"}));
    // Moving with an arrow key reports exactly one Change, for the node it lands on.
    EXPECT_EQ(Changes, std::vector<QTreeWidgetItem *>{Child(1)});
    QTest::keyClick(&Tree, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&Tree, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(Selection(), QStringList({"a2", "a3", "a4"}));
    QTest::keyClick(&Tree, Qt::Key_A, Qt::ControlModifier);  // select all would mix levels
    EXPECT_EQ(Tree.SelectionCount(), 3);

    Changes.clear();
    QTest::keyClicks(&Tree, "b1");  // typing jumps to B, then to b1
    EXPECT_EQ(Selection(), QStringList({"b1"}));
    EXPECT_EQ(Changes, (std::vector<QTreeWidgetItem *>{B, B1}));
}

TEST_F(SampleTree, EditingAsksFirstAndReportsOnlyCommittedText)
{
    Tree.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Tree));
    QTreeWidgetItem *asked = nullptr;
    bool allow = false;
    // OnEditing decides whether an edit may start; it is asked even when it refuses.
    Tree.OnEditing = [&](QTreeWidgetItem *node) {
        asked = node;
        return allow;
    };
    std::vector<std::pair<QTreeWidgetItem *, QString>> edited;
    Tree.OnEdited = [&](QTreeWidgetItem *node, QString &text) { edited.emplace_back(node, text); };
    const auto typeInEditor = [](const QString &text, Qt::Key end) {
        // The editor is created by the item delegate, so it is reached through the focus widget
        // instead of a known pointer.
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, end);
        QApplication::processEvents();  // the delegate commits after the key
    };

    EXPECT_FALSE(Tree.StartEdit(Child(1)));
    EXPECT_EQ(asked, Child(1));
    EXPECT_FALSE(Tree.IsEditing());

    allow = true;
    ASSERT_TRUE(Tree.StartEdit(Child(1)));
    // Escape cancels the edit: OnEdited is not called and the caption stays as it was.
    typeInEditor("Smith", Qt::Key_Escape);
    EXPECT_FALSE(Tree.IsEditing());
    EXPECT_TRUE(edited.empty());
    EXPECT_EQ(Child(1)->text(0), "a2");

    Tree.Select(Child(2));
    // F2 on the selected node starts an edit through the same gate, and Return commits the typed
    // text to both OnEdited and the caption.
    QTest::keyClick(&Tree, Qt::Key_F2);
    ASSERT_TRUE(Tree.IsEditing());
    typeInEditor("Smith", Qt::Key_Return);
    ASSERT_EQ(edited.size(), 1u);
    EXPECT_EQ(edited[0].first, Child(2));
    EXPECT_EQ(edited[0].second, "Smith");
    EXPECT_EQ(Child(2)->text(0), "Smith");
}

TEST_F(SampleTree, FailedRenameKeepsTheOldCaption)
{
    std::vector<TMessageRecord> shown;
    SetMessageScript([&shown](const TMessageRecord &record) {
        shown.push_back(record);
        return int(mbOK);
    });
    Tree.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Tree));
    // The handler throws as a failing save would. The old caption must come back, and the message
    // shown ends with a full stop that the exception text does not have.
    Tree.OnEdited = [](QTreeWidgetItem *, QString &) { throw Exception(QStringLiteral("Field Title is too long")); };
    ASSERT_TRUE(Tree.StartEdit(Child(0)));
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "x");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    SetMessageScript({});
    EXPECT_EQ(Child(0)->text(0), "a1");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Text, "Field Title is too long.");
}

TEST_F(SampleTree, DropIsLeftToTheProgram)
{
    Tree.Select(Child(0));
    Tree.Select(Child(1), Qt::ControlModifier);
    std::vector<QTreeWidgetItem *> asked, dropped;
    Tree.OnDragOver = [&](QTreeWidgetItem *target, QDropEvent *) {
        asked.push_back(target);
        return target == B;
    };
    Tree.OnDragDrop = [&](QTreeWidgetItem *target) { dropped.push_back(target); };
    const auto at = [this](QTreeWidgetItem *node) { return QPointF(Tree.visualItemRect(node).center()); };
    // The mime data describes the current selection, a1 and a2. unique_ptr frees it, because the
    // hand-made events below do not take ownership.
    std::unique_ptr<QMimeData> own(Tree.NodesMimeData());

    // OnDragOver accepts only B, so the move over a4 is left unaccepted and the one over B is
    // accepted. Both targets are asked, in order.
    QDragMoveEvent overContact(at(Child(3)).toPoint(), Qt::MoveAction, own.get(), Qt::LeftButton, Qt::NoModifier);
    Tree.dragMoveEvent(&overContact);
    EXPECT_FALSE(overContact.isAccepted());
    QDragMoveEvent overFolder(at(B).toPoint(), Qt::MoveAction, own.get(), Qt::LeftButton, Qt::NoModifier);
    Tree.dragMoveEvent(&overFolder);
    EXPECT_TRUE(overFolder.isAccepted());
    EXPECT_EQ(asked, (std::vector<QTreeWidgetItem *>{Child(3), B}));

    QDropEvent refused(at(Child(3)), Qt::MoveAction, own.get(), Qt::LeftButton, Qt::NoModifier);
    Tree.dropEvent(&refused);
    EXPECT_TRUE(dropped.empty());
    // Only the drop on an accepted target reaches OnDragDrop. Moving the nodes is left to that
    // handler, which here only records the target.
    QDropEvent drop(at(B), Qt::MoveAction, own.get(), Qt::LeftButton, Qt::NoModifier);
    Tree.dropEvent(&drop);
    EXPECT_EQ(dropped, std::vector<QTreeWidgetItem *>{B});
    // Qt itself moved nothing.
    EXPECT_EQ(ChildCaptions(A), QStringList({"a1", "a2", "a3", "a4"}));
    EXPECT_EQ(ChildCaptions(B), QStringList({"b1"}));

    // Another tree's or another program's drag is not even considered.
    asked.clear();
    QMimeData foreign;
    foreign.setData("application/x-tandrel-tree-nodes", "1:2");
    // The data here is written by hand rather than made by NodesMimeData, and OnDragOver is never
    // asked about it.
    QDropEvent alien(at(B), Qt::MoveAction, &foreign, Qt::LeftButton, Qt::NoModifier);
    Tree.dropEvent(&alien);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(dropped.size(), 1u);
}

TEST_F(SampleTree, MouseDragStartsTheProgramsDragOfTheSelection)
{
    std::vector<std::pair<Qt::MouseButton, bool>> presses;
    // The position passed with MouseDown must still point at b1, so the program can work out which
    // node was pressed.
    QObject::connect(&Tree, &TTreeView::MouseDown,
                     [&](Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint &position) {
                         presses.emplace_back(button, modifiers.testFlag(Qt::ShiftModifier));
                         EXPECT_EQ(Tree.itemAt(position), B1);
                     });
    // A right click records that Shift was held but selects nothing.
    QTest::mouseClick(Tree.viewport(), Qt::RightButton, Qt::ShiftModifier, Tree.visualItemRect(B1).center());
    EXPECT_TRUE(Tree.ShiftAtMouseDown());
    EXPECT_EQ(Tree.SelectionCount(), 0);  // the program decides what a right click selects

    std::vector<QStringList> dragged;
    Tree.OnStartDrag = [&] {
        dragged.push_back(Selection());
        // The cancel is queued before the drag loop starts, so the loop ends as soon as it begins
        // and the test goes on.
        QTimer::singleShot(0, [] { QDrag::cancel(); });
    };
    const QPoint start = Tree.visualItemRect(B1).center();
    QTest::mousePress(Tree.viewport(), Qt::LeftButton, Qt::NoModifier, start);
    EXPECT_FALSE(Tree.ShiftAtMouseDown());
    // The move of 2 px stays under the drag distance. The move of 40 px passes it and calls
    // OnStartDrag once with b1, which the left press selected.
    for (const int distance : {2, 40}) {  // Qt arms the drag, then starts it
        const QPoint to = start + QPoint(0, distance);
        QMouseEvent move(QEvent::MouseMove, to, Tree.viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(Tree.viewport(), &move);
    }
    EXPECT_EQ(dragged, std::vector<QStringList>{QStringList({"b1"})});
    EXPECT_EQ(ChildCaptions(B), QStringList({"b1"}));
    // Both the right press and the left press were reported through MouseDown.
    EXPECT_EQ(presses.size(), 2u);
}

TEST_F(TreeView, DraggingNearAnEdgeScrolls)
{
    // Two hundred rows overflow the 400 px tree, so there is room to scroll.
    for (int i = 0; i < 200; ++i)
        Add(nullptr, QString::number(i));
    Tree.OnDragOver = [](QTreeWidgetItem *, QDropEvent *) { return true; };
    std::unique_ptr<QMimeData> own(Tree.NodesMimeData());
    const auto hover = [&](int y) {
        QDragMoveEvent event(QPoint(50, y), Qt::MoveAction, own.get(), Qt::LeftButton, Qt::NoModifier);
        Tree.dragMoveEvent(&event);
        return Tree.verticalScrollBar()->value();
    };
    // Hovering in the middle does not scroll. Each hover on the bottom row scrolls down one step,
    // 0 to 1 to 2, and a hover on the top row scrolls back one.
    const int middle = Tree.viewport()->height() / 2;
    EXPECT_EQ(hover(middle), 0);
    EXPECT_EQ(hover(Tree.viewport()->height() - 1), 1);
    EXPECT_EQ(hover(Tree.viewport()->height() - 1), 2);
    EXPECT_EQ(hover(middle), 2);
    EXPECT_EQ(hover(0), 1);
}

TEST_F(SampleTree, MoveToKeepsSelectionFocusAndOpenFolders)
{
    QTreeWidgetItem *sub = Add(Child(1), "sub");
    Add(sub, "deep");
    Child(1)->setExpanded(true);
    sub->setExpanded(true);
    Tree.Select(Child(1));
    Tree.Select(Child(2), Qt::ControlModifier);
    Changes.clear();

    QTreeWidgetItem *moved = Child(2);
    // a3, which was selected and focused, moves under B after b1.
    EXPECT_TRUE(Tree.MoveTo(moved, B));
    EXPECT_EQ(ChildCaptions(B), QStringList({"b1", "a3"}));
    QTreeWidgetItem *folder = Child(1);
    // a2 moves to the top level at index 0 and keeps its expanded state and that of its subfolder.
    // The selection and focus survive both moves, and no Change is sent.
    EXPECT_TRUE(Tree.MoveTo(folder, nullptr, 0));
    EXPECT_EQ(TopCaptions(), QStringList({"a2", "A", "B"}));
    EXPECT_TRUE(folder->isExpanded());
    EXPECT_TRUE(sub->isExpanded());
    EXPECT_EQ(Selection(), QStringList({"a2", "a3"}));
    EXPECT_EQ(Tree.Selected(), moved);
    EXPECT_TRUE(Changes.empty());

    // A node cannot move into itself or anywhere under itself; the call returns false and nothing
    // changes.
    EXPECT_FALSE(Tree.MoveTo(folder, sub));  // into its own subtree
    EXPECT_FALSE(Tree.MoveTo(folder, folder));
    EXPECT_EQ(sub->parent(), folder);

    // Moving within the same parent reorders the siblings without touching the focus. Selecting
    // the focused node again is not reported.
    EXPECT_TRUE(Tree.MoveTo(B1, B, 1));  // among siblings
    EXPECT_EQ(ChildCaptions(B), QStringList({"a3", "b1"}));
    EXPECT_EQ(Tree.Selected(), moved);
    Tree.Select(moved);  // still the node shown: no second Change
    EXPECT_TRUE(Changes.empty());
}

TEST_F(TreeView, ClearingNeverHandsAFreedEntryToTheChangeHandler)
{
    // Holds the entries that are currently alive. The handler fails if a node whose entry was
    // freed reaches it.
    std::set<const TTreeNodeInfo *> live;
    const auto build = [&](int generation) {
        QTreeWidgetItem *root = Add(nullptr, QString("root %1").arg(generation));
        live.insert(TTreeView::Data(root));
        for (int i = 0; i < 5; ++i)
            live.insert(TTreeView::Data(Add(root, QString("item %1").arg(i))));
        root->setExpanded(true);
        return root;
    };
    const auto freeEntries = [&] {
        live.clear();
        Infos.clear();
    };
    int rebuilds = 0;
    // On its first call the handler frees every entry, clears the tree under TTreeUpdate and
    // selects item 3 of a fresh tree. The rebuilds counter stops the handler from rebuilding again
    // when it is re-entered.
    OnChange = [&](QTreeWidgetItem *node) {
        ASSERT_NE(node, nullptr);
        ASSERT_TRUE(live.count(TTreeView::Data(node))) << "a freed entry reached the handler";
        if (rebuilds++ > 0)
            return;
        // Rebuild from inside the handler, entries first, as a reload does.
        freeEntries();
        TTreeUpdate update(&Tree);
        Tree.ClearTree();
        Tree.Select(build(2)->child(3));
    };

    QTreeWidgetItem *root = build(1);
    // Selecting item 2 starts one rebuild. rebuilds staying at 1 shows that the handler ran only
    // once, and the focus ends on item 3 of the new tree.
    Tree.Select(root->child(2));
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(Tree.Selected()->text(0), "item 3");
    EXPECT_EQ(Tree.topLevelItemCount(), 1);

    // Clicking into the new tree after such a rebuild is safe as well.
    rebuilds = 0;
    // A click on item 1 of the rebuilt tree starts the same rebuild again, and its Change must
    // carry a live entry too.
    Click(Tree.topLevelItem(0)->child(1));
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(Tree.Selected()->text(0), "item 3");

    Changes.clear();
    freeEntries();
    // Clearing the tree reports no Change and leaves no selection and no focused node.
    Tree.ClearTree();
    EXPECT_TRUE(Changes.empty());
    EXPECT_EQ(Tree.SelectionCount(), 0);
    EXPECT_EQ(Tree.Selected(), nullptr);
}

TEST_F(SampleTree, FocusMovedDuringAnUpdateIsAnnouncedBySelectingAfterwards)
{
    Tree.Select(Child(1));
    Changes.clear();
    {
        TTreeUpdate outer(&Tree);
        {
            TTreeUpdate inner(&Tree);
            // Deleting a2 lets Qt move the focus to a neighbour without a Change.
            delete Child(1);  // Qt moves the focus to a neighbour, silently
        }
        Tree.Select(Child(2));
        EXPECT_TRUE(Tree.Updating());
    }
    EXPECT_FALSE(Tree.Updating());
    // Neither the deletion nor the Select inside the update was reported, even after the updates
    // ended.
    EXPECT_TRUE(Changes.empty());
    QTreeWidgetItem *neighbour = Tree.Selected();
    ASSERT_NE(neighbour, nullptr);
    // Selecting the current node after the update reports it once. A second Select of the same
    // node stays silent.
    Tree.Select(neighbour);
    EXPECT_EQ(Changes, std::vector<QTreeWidgetItem *>{neighbour});
    Tree.Select(neighbour);
    EXPECT_EQ(Changes.size(), 1u);
}

TEST_F(TreeView, SortByFlagsComparesUnsignedAtEveryLevel)
{
    const std::pair<const char *, std::function<void(TTreeView &)>> sorts[] = {
        {"SortByFlags", [](TTreeView &tree) { tree.SortByFlags(); }},
        {"CustomSort", [](TTreeView &tree) { tree.CustomSort(TTreeView::CompareByFlags); }},
    };
    for (const auto &[name, sort] : sorts) {
        SCOPED_TRACE(name);
        Tree.ClearTree();
        QTreeWidgetItem *root = Add(nullptr, "root", 0);
        // -1 read as unsigned is the largest flag value, so bin sorts after top (3) and root (0).
        Add(nullptr, "bin", -1);
        QTreeWidgetItem *five = Add(root, "five", 5);
        Add(root, "two", 2);
        Add(root, "two again", 2);
        Add(root, "zero", 0);
        Add(five, "nine", 9);
        Add(five, "one", 1);
        QTreeWidgetItem *top = Add(nullptr, "top", 3);
        root->setExpanded(true);
        Tree.Select(five);
        Changes.clear();

        sort(Tree);
        EXPECT_EQ(TopCaptions(), QStringList({"root", "top", "bin"}));
        // The two nodes with flag 2 keep their order, and each folder's children are sorted inside
        // that folder.
        EXPECT_EQ(ChildCaptions(root), QStringList({"zero", "two", "two again", "five"}));
        EXPECT_EQ(ChildCaptions(five), QStringList({"one", "nine"}));
        // Reordering is not a change of the focused node.
        EXPECT_TRUE(root->isExpanded());
        EXPECT_EQ(Tree.Selected(), five);
        EXPECT_EQ(Selection(), QStringList({"five"}));
        EXPECT_TRUE(Changes.empty());
        // After the sort, top sits at index 1 among the top-level nodes.
        EXPECT_EQ(TTreeView::SiblingIndex(top), 1);
    }
}

TEST_F(TreeView, TextOrderIgnoresCaseAndIsKept)
{
    for (const char *name : {"beta", "Gamma", "alpha 2", "Alpha"})
        Add(nullptr, name);
    // Switching to text order sorts at once and ignores case: Alpha, then alpha 2, beta, Gamma.
    Tree.SetSortType(TSortType::Text);
    EXPECT_EQ(TopCaptions(), QStringList({"Alpha", "alpha 2", "beta", "Gamma"}));

    Add(nullptr, "ALPHA 3");
    EXPECT_EQ(TopCaptions(), QStringList({"Alpha", "alpha 2", "ALPHA 3", "beta", "Gamma"}));

    Tree.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Tree));
    // Index 4 is Gamma. Renaming it to aardvark moves it to the front, so the order is kept after
    // an edit as well as after an add.
    ASSERT_TRUE(Tree.StartEdit(Tree.topLevelItem(4)));
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->setText("aardvark");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(TopCaptions(), QStringList({"aardvark", "Alpha", "alpha 2", "ALPHA 3", "beta"}));

    // With sorting off, a new node is appended last even though its caption would sort first.
    Tree.SetSortType(TSortType::None);
    Add(nullptr, "Aa");
    EXPECT_EQ(TopCaptions().last(), "Aa");
}

TEST_F(TreeView, ExpansionCanBeRefused)
{
    QTreeWidgetItem *open = Add(nullptr, "open");
    Add(open, "child");
    QTreeWidgetItem *locked = Add(nullptr, "locked");
    Add(Add(locked, "inner"), "innermost");
    // OnExpanding refuses only the locked node, so its subtree stays shut whichever way expansion
    // is asked for.
    Tree.OnExpanding = [locked](QTreeWidgetItem *node) { return node != locked; };

    // A click on the expand mark, as the user does it.
    const QRect row = Tree.visualItemRect(locked);
    // Half an indentation to the left of the row is where its expand mark sits.
    QTest::mouseClick(Tree.viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(row.left() - Tree.indentation() / 2, row.center().y()));
    EXPECT_FALSE(locked->isExpanded());
    const QRect openRow = Tree.visualItemRect(open);
    QTest::mouseClick(Tree.viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(openRow.left() - Tree.indentation() / 2, openRow.center().y()));
    EXPECT_TRUE(open->isExpanded());
    open->setExpanded(false);

    Tree.FullExpand();
    EXPECT_TRUE(open->isExpanded());
    EXPECT_FALSE(locked->isExpanded());
    locked->setExpanded(true);
    EXPECT_FALSE(locked->isExpanded());

    Tree.collapseAll();
    QTreeWidgetItem *inner = locked->child(0);
    // FullExpand on one node opens that subtree alone; the other folder stays closed.
    Tree.FullExpand(inner);  // that subtree alone
    EXPECT_TRUE(inner->isExpanded());
    EXPECT_FALSE(open->isExpanded());
}

TEST_F(TreeView, FocusChangeCountsTheCaptionEditorAsTheTree)
{
    QWidget window;
    auto *tree = new TTreeView(&window);
    auto *other = new QLineEdit(&window);
    tree->setGeometry(0, 0, 200, 200);
    other->setGeometry(0, 210, 200, 20);
    QTreeWidgetItem *node = tree->AddChild(nullptr, "node");
    std::vector<bool> changes;
    QObject::connect(tree, &TTreeView::FocusChanged, [&changes](bool focus) { changes.push_back(focus); });
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    tree->setFocus();
    ASSERT_TRUE(tree->StartEdit(node));
    // Moving from the tree into its caption editor and back does not count as the tree losing
    // focus, so only the first gain is reported.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(changes, std::vector<bool>{true});
    other->setFocus();
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

TEST_F(TreeView, HundredThousandNodesBuildAndSortByFlags)
{
    {
        TTreeUpdate update(&Tree);
        for (int folder = 0; folder < 1000; ++folder) {
            // 1000 folders with 99 children each make 100,000 nodes. Flags count down, so folder
            // 999 (flag 1) and its child 98 (flag 1) sort first.
            QTreeWidgetItem *parent = Add(nullptr, QString::number(folder), 1000 - folder);
            TTreeView::SetImageIndex(parent, 205);
            TTreeView::SetSelectedIndex(parent, 205);
            for (int item = 0; item < 99; ++item) {
                QTreeWidgetItem *node = Add(parent, QString::number(item), 99 - item);
                TTreeView::SetImageIndex(node, 202);
                TTreeView::SetSelectedIndex(node, 202);
            }
            parent->setExpanded(true);
        }
        Tree.SortByFlags();
        Tree.Select(Tree.topLevelItem(500)->child(50));
    }
    // The checks run only after the update has ended and pending events have been handled.
    QApplication::processEvents();
    EXPECT_EQ(Tree.topLevelItem(0)->text(0), "999");
    EXPECT_EQ(Tree.topLevelItem(0)->child(0)->text(0), "98");
}
