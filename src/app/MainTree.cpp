// The item tree: building it from the Items rows, writing its state back,
// its order, and the commands that fold it.
#include "app/Main.h"

#include "app/TreeView.h"
#include "platform/core/HeapReserve.h"
#include "platform/core/TextOrder.h"
#include "platform/theme/ImageList.h"
#include "store/Datamodule.h"
#include "store/Items.h"
#include "store/TreeOrder.h"

#include <QFileInfo>
#include <functional>
#include <future>
#include <span>
#include <vector>

namespace {
// "Contacts.MDB" gives "Contacts"; any other name stays whole.
QString rootCaption(const QString &databasePath)
{
    QString name = QFileInfo(databasePath).fileName();
    if (name.size() >= 4 && name.endsWith(QStringLiteral(".mdb"), Qt::CaseInsensitive))
        return name.left(name.size() - 4);
    return name;
}

// What a row takes while the tree is built: its entry, caption, node and
// the views' records of it.
constexpr size_t TreeBytesPerRow = 400;
// What working out the order takes per row in the thread that does it, which
// allocates from a heap of its own: the rows' links and places, a table of
// IDs, and the captions' keys.
constexpr size_t OrderBytesPerRow = 128;

void fillSpecialEntry(TTreeNodeInfo &info, int32_t id, int32_t flags, const QString &title)
{
    info = TTreeNodeInfo{};
    info.ID = id;
    info.State = info.SavedState = ItemStateExpanded;
    info.Flags = flags;
    info.Mode = ItemFolderFlag;
    info.Title = title;
}
}  // namespace

bool TMainForm::IsUnlocked(const TTreeNodeInfo &info)
{
    return IsUnlocked(info.ID, info.Mode);
}

// Unlocks are kept under the pane the item shows in, so a folder unlocked
// while it was selected stays unlocked whatever pane shows later.
bool TMainForm::IsUnlocked(int32_t id, int32_t mode)
{
    return Session.ActivePasswords.UnlockedItem(id, mode);
}

void TMainForm::BuildTree()
{
    if (!Session.DatabaseOpen)
        return;
    TFlagScope building(BuildingTree);
    const THeapReserve reserve(size_t(DM->ItemsTable.RecordCount()) * TreeBytesPerRow);
    QTreeWidgetItem *chosen = nullptr;
    {
        TTreeUpdate update(TreeView);
        chosen = PopulateTree();
    }
    if (!chosen)
        return;
    TreeViewChange(this, chosen);
    TTreeUpdate quiet(TreeView);  // the pane already shows the chosen node
    TreeView->Select(chosen);
}

// Fills the tree and answers the node to select: null when the database
// holds no rows to show.
QTreeWidgetItem *TMainForm::PopulateTree()
{
    Session.NodeInfos.Clear();
    TreeView->ClearTree();
    fillSpecialEntry(Session.RootInfo, 0, 0, rootCaption(Session.ActiveDatabasePath));
    fillSpecialEntry(Session.RecycleBinInfo, -1, -1, Session.Texts.RecycleBinString);
    // The nodes are built away from the view and handed to it at once.
    QTreeWidgetItem *root = TTreeView::NewNode(Session.RootInfo.Title, &Session.RootInfo, Img::Database);
    QTreeWidgetItem *bin = TTreeView::NewNode(Session.RecycleBinInfo.Title, &Session.RecycleBinInfo, Img::RecycleBin);
    Session.RootInfo.Node = root;
    Session.RecycleBinInfo.Node = bin;
    ReadTreeRows(*DM, Session.NodeInfos);
    AttachTreeRows(root, bin);
    TreeView->addTopLevelItems({root, bin});
    if (Session.NodeInfos.Count() == 0)
        return nullptr;

    TreeView->ExpandWhere([this](QTreeWidgetItem *node) {
        const TTreeNodeInfo &info = *TTreeView::Data(node);
        return info.Node == node && &info != &Session.RootInfo && &info != &Session.RecycleBinInfo &&
               (info.State & ItemStateExpanded) && (!info.HasPassword || IsUnlocked(info));
    });
    QTreeWidgetItem *chosen = root;
    for (uint32_t i = 0; i < Session.NodeInfos.Count(); ++i) {
        const TTreeNodeInfo &info = Session.NodeInfos.Get(i);
        if (info.Node && (info.State & ItemStateSelected))
            chosen = info.Node;
    }
    // A locked folder hides what lies below it: the top-most one on the way
    // up is selected instead, and stays shut.
    for (QTreeWidgetItem *node = chosen; node; node = node->parent())
        if (TTreeView::Data(node)->HasPassword)
            chosen = node;
    if (TTreeView::Data(chosen)->HasPassword)
        chosen->setExpanded(false);
    ApplyTreeOrder();
    root->setExpanded(true);
    return chosen;
}

// Hangs every entry under its parent, siblings put in the tree's own order
// before their nodes exist, so that sorting the built tree finds nothing
// left to move.
void TMainForm::AttachTreeRows(QTreeWidgetItem *root, QTreeWidgetItem *bin)
{
    const int count = static_cast<int>(Session.NodeInfos.Count());
    std::vector<TTreeNodeInfo *> entries(count);
    std::vector<TTreeRowLink> links(count);
    // The sort compares captions about twenty times each: side by side they
    // are read without a walk to every entry.
    std::vector<QStringView> titles(count);
    for (int i = 0; i < count; ++i) {
        entries[i] = &Session.NodeInfos.Get(i);
        links[i] = {entries[i]->ID, entries[i]->OwnerID};
        titles[i] = entries[i]->Title;
    }
    // Working out the order needs no node, and making the nodes needs no
    // order: on a machine with a spare core the two take the time of one.
    // Nothing writes the entries until both are done, and only the sort's
    // threads use the collator meanwhile. It sets itself up on its first
    // comparison: that is done here, before they share it. The captions'
    // keys are made once, in the sort's thread, rather than compared through
    // the collator twenty times each.
    TreeView->TextLess(u"a", u"b");
    std::future<TTreeOrder> ordering = std::async(std::launch::async, [&] {
        const THeapReserve reserve(size_t(count) * OrderBytesPerRow);
        if (!Session.Settings.Autosort)
            return OrderTreeRows(
                links, [&](int a, int b) { return uint32_t(entries[a]->Flags) < uint32_t(entries[b]->Flags); });
        const TTextOrder byCaption(TreeView->TextCollator(), titles);
        return OrderTreeRows(links, std::cref(byCaption));
    });
    std::vector<QTreeWidgetItem *> made(size_t(count), nullptr);
    for (int i = 0; i < count; ++i) {
        const TTreeNodeInfo &info = *entries[i];
        made[i] = TTreeView::NewNode(info.Title, entries[i],
                                     IsFolder(info) ? KindImages[5] : KindImages[KindOfMode(info.Mode)]);
    }
    const TTreeOrder tree = ordering.get();
    for (int i = 0; i < count; ++i) {
        // A row that hangs nowhere gets no node, as if none had been made.
        if (tree.Parent[i] == TTreeOrder::Detached) {
            delete made[i];
            made[i] = nullptr;
        }
        entries[i]->Node = made[i];
    }
    std::vector<std::pair<int, QTreeWidgetItem *>> pending{{tree.Root, root}, {tree.RecycleBin, bin}};
    while (!pending.empty()) {
        auto [parent, parentNode] = pending.back();
        pending.pop_back();
        const std::span<const int> children = tree.ChildrenOf(parent);
        QList<QTreeWidgetItem *> nodes;
        nodes.reserve(int(children.size()));
        for (const int child : children) {
            nodes.append(made[child]);
            if (!tree.ChildrenOf(child).empty())
                pending.emplace_back(child, made[child]);
        }
        parentNode->addChildren(nodes);
    }
}

// The nodes were made in this order already (AttachTreeRows): only the sort
// type is set, which keeps later additions in place.
void TMainForm::ApplyTreeOrder()
{
    if (Session.Settings.Autosort) {
        TreeView->SetSortType(TSortType::None);
        TreeView->SetSortType(TSortType::Text, false);
        EnableCommand(Commands.MoveUpAction, false);
        EnableCommand(Commands.MoveDownAction, false);
    }
}

void TMainForm::SaveTreeState()
{
    if (!Session.DatabaseOpen)
        return;
    if (CurrentTable)
        CurrentTable->PostPendingEdit();
    std::vector<TItemTreeState> changed;
    TreeView->ForEachNode([&](QTreeWidgetItem *node, int index, bool expanded) {
        const TTreeNodeInfo *info = TTreeView::Data(node);
        if (!info || info->Node != node || info == &Session.RootInfo || info == &Session.RecycleBinInfo)
            return;
        const int live = (node->isSelected() ? ItemStateSelected : 0) | (expanded ? ItemStateExpanded : 0);
        if (live != info->SavedState || (!Session.Settings.Autosort && info->Flags != index))
            changed.push_back(TItemTreeState{info->ID, live, index});
    });
    WriteTreeState(*DM, changed);
}

void TMainForm::AutosortActionExecute(QObject *)
{
    if (Session.Settings.Autosort) {
        SaveTreeState();
        Session.Settings.Autosort = false;
        Commands.AutosortAction->setChecked(false);
        TreeView->SetSortType(TSortType::None);
        BuildTree();
    } else {
        Session.Settings.Autosort = true;
        Commands.AutosortAction->setChecked(true);
        TreeView->SetSortType(TSortType::Text);
        EnableCommand(Commands.MoveUpAction, false);
        EnableCommand(Commands.MoveDownAction, false);
    }
}

void TMainForm::CollapseActionExecute(QObject *)
{
    {
        TTreeUpdate update(TreeView);
        TreeView->collapseAll();
        if (Session.RootInfo.Node)
            Session.RootInfo.Node->setExpanded(true);
    }
    if (Session.RootInfo.Node)
        TreeViewChange(this, Session.RootInfo.Node);
}

void TMainForm::ExpandActionExecute(QObject *)
{
    TTreeUpdate update(TreeView);
    TreeView->FullExpand();
}

bool TMainForm::TreeViewExpanding(QTreeWidgetItem *node)
{
    const TTreeNodeInfo *info = TTreeView::Data(node);
    return !info || !info->HasPassword || IsUnlocked(*info);
}

void TMainForm::TreeViewEnter()
{
    Commands.DeleteAction->setShortcut(QKeySequence(Qt::Key_Delete));
}

void TMainForm::TreeViewExit()
{
    Commands.DeleteAction->setShortcut(QKeySequence());
}
