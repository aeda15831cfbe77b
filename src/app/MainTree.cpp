// The item tree: building it from the Items rows, writing its state back,
// its order, and the commands that fold it.
#include "app/Main.h"

#include "app/TreeView.h"
#include "platform/theme/ImageList.h"
#include "store/Datamodule.h"
#include "store/Items.h"

#include <QFileInfo>
#include <algorithm>
#include <numeric>
#include <vector>

namespace {
// "Contacts.MDB" gives "Contacts"; any other name stays whole.
QString rootCaption(const QString &databasePath)
{
    const QString name = QFileInfo(databasePath).fileName();
    if (name.size() >= 4 && name.endsWith(QStringLiteral(".mdb"), Qt::CaseInsensitive))
        return name.left(name.size() - 4);
    return name;
}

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
    for (uint32_t i = 0; i < ActivePasswords.Count(); ++i) {
        const TActivePassword &entry = ActivePasswords.Get(i);
        if (entry.Kind == PaneKind && entry.ItemID == info.ID)
            return true;
    }
    return false;
}

void TMainForm::BuildTree()
{
    if (!DatabaseOpen)
        return;
    TFlagScope building(BuildingTree);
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
    NodeInfos.Clear();
    TreeView->ClearTree();
    fillSpecialEntry(RootInfo, 0, 0, rootCaption(ActiveDatabasePath));
    fillSpecialEntry(RecycleBinInfo, -1, -1, RecycleBinString);
    // The nodes are built away from the view and handed to it at once.
    QTreeWidgetItem *root = TTreeView::NewNode(RootInfo.Title, &RootInfo, Img::Database);
    QTreeWidgetItem *bin = TTreeView::NewNode(RecycleBinInfo.Title, &RecycleBinInfo, Img::RecycleBin);
    RootInfo.Node = root;
    RecycleBinInfo.Node = bin;
    ReadTreeRows(*DM, NodeInfos);
    AttachTreeRows(root, bin);
    TreeView->addTopLevelItems({root, bin});
    if (NodeInfos.Count() == 0)
        return nullptr;

    QTreeWidgetItem *chosen = root;
    for (uint32_t i = 0; i < NodeInfos.Count(); ++i) {
        TTreeNodeInfo &info = NodeInfos.Get(i);
        if (!info.Node)
            continue;
        if ((info.State & ItemStateExpanded) && (!info.HasPassword || IsUnlocked(info)))
            info.Node->setExpanded(true);
        if (info.State & ItemStateSelected)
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

// Hangs every entry under its parent. The order among siblings is that of
// attaching in passes over the list: an entry whose parent comes later in
// the list joins one pass after its parent. Working the pass number out per
// entry gives that order in one sort, whatever the depth. Siblings are then
// put in the tree's own order before their nodes exist, so that sorting the
// built tree finds nothing left to move.
void TMainForm::AttachTreeRows(QTreeWidgetItem *root, QTreeWidgetItem *bin)
{
    const int count = static_cast<int>(NodeInfos.Count());
    std::vector<TTreeNodeInfo *> entries(count);
    int32_t maxId = 0;
    for (int i = 0; i < count; ++i) {
        entries[i] = &NodeInfos.Get(i);
        maxId = std::max(maxId, entries[i]->ID);
    }
    // Counters are positive and dense: a table by ID (the first entry of an ID wins).
    std::vector<int> positionOfId(size_t(maxId) + 1, -1);
    for (int i = count - 1; i >= 0; --i)
        if (entries[i]->ID >= 0)
            positionOfId[size_t(entries[i]->ID)] = i;
    const auto firstWithId = [&positionOfId](int32_t id) {
        return id >= 0 && size_t(id) < positionOfId.size() ? positionOfId[size_t(id)] : -1;
    };
    constexpr int Unknown = 0, Never = -1, Visiting = -2;
    std::vector<int> pass(count, Unknown);
    std::vector<int> parentIndex(count, -1);
    std::vector<int> path;
    for (int start = 0; start < count; ++start) {
        // Follow the parents up to a known pass, then fill the path back in.
        int i = start;
        while (pass[i] == Unknown) {
            const int32_t owner = entries[i]->OwnerID;
            if (owner == 0 || owner == -1) {
                pass[i] = 1;
                break;
            }
            const int parent = firstWithId(owner);
            if (parent < 0) {
                pass[i] = Never;
                break;
            }
            pass[i] = Visiting;
            parentIndex[i] = parent;
            path.push_back(i);
            i = parent;
        }
        int above = pass[i] == Visiting ? Never : pass[i];  // a loop never attaches
        while (!path.empty()) {
            const int child = path.back();
            path.pop_back();
            if (above == Never)
                pass[child] = Never;
            else
                pass[child] = parentIndex[child] < child ? above : above + 1;
            above = pass[child];
        }
    }

    // Children by parent (count: the root, count + 1: the recycle bin), in
    // attach order, then in the order the tree shows them.
    std::vector<int> order;
    order.reserve(count);
    for (int i = 0; i < count; ++i)
        if (pass[i] != Never)
            order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [&pass](int a, int b) { return pass[a] < pass[b]; });
    std::vector<std::vector<int>> childrenOf(count + 2);
    for (int i : order) {
        const int32_t owner = entries[i]->OwnerID;
        childrenOf[owner == 0 ? count : owner == -1 ? count + 1 : parentIndex[i]].push_back(i);
    }
    const auto shownBefore = [&](int a, int b) {
        if (Autosort)
            return TreeView->TextLess(entries[a]->Title, entries[b]->Title);
        return uint32_t(entries[a]->Flags) < uint32_t(entries[b]->Flags);
    };
    std::vector<std::pair<int, QTreeWidgetItem *>> pending{{count, root}, {count + 1, bin}};
    while (!pending.empty()) {
        auto [parent, parentNode] = pending.back();
        pending.pop_back();
        std::vector<int> &children = childrenOf[parent];
        std::stable_sort(children.begin(), children.end(), shownBefore);
        QList<QTreeWidgetItem *> nodes;
        nodes.reserve(int(children.size()));
        for (int child : children) {
            TTreeNodeInfo &info = *entries[child];
            info.Node = TTreeView::NewNode(info.Title, &info,
                                           IsFolder(info) ? KindImages[5] : KindImages[KindOfMode(info.Mode)]);
            nodes.append(info.Node);
            if (!childrenOf[child].empty())
                pending.emplace_back(child, info.Node);
        }
        parentNode->addChildren(nodes);
    }
}

// The nodes were made in this order already (AttachTreeRows): only the sort
// type is set, which keeps later additions in place.
void TMainForm::ApplyTreeOrder()
{
    if (Autosort) {
        TreeView->SetSortType(TSortType::None);
        TreeView->SetSortType(TSortType::Text, false);
        EnableCommand(MoveUpAction, false);
        EnableCommand(MoveDownAction, false);
    }
}

void TMainForm::SaveTreeState()
{
    if (!DatabaseOpen)
        return;
    if (CurrentTable && CurrentTable->State() == db::DataSetState::Edit)
        CurrentTable->Post();
    std::vector<TItemTreeState> changed;
    for (uint32_t i = 0; i < NodeInfos.Count(); ++i) {
        const TTreeNodeInfo &info = NodeInfos.Get(i);
        if (!info.Node)
            continue;
        const int live =
            (info.Node->isSelected() ? ItemStateSelected : 0) | (info.Node->isExpanded() ? ItemStateExpanded : 0);
        const int index = TTreeView::SiblingIndex(info.Node);
        if (live == info.SavedState && (Autosort || info.Flags == index))
            continue;
        changed.push_back(TItemTreeState{info.ID, live, index});
    }
    WriteTreeState(*DM, changed);
}

void TMainForm::AutosortActionExecute(QObject *)
{
    if (Autosort) {
        SaveTreeState();
        Autosort = false;
        AutosortAction->setChecked(false);
        TreeView->SetSortType(TSortType::None);
        BuildTree();
    } else {
        Autosort = true;
        AutosortAction->setChecked(true);
        TreeView->SetSortType(TSortType::Text);
        EnableCommand(MoveUpAction, false);
        EnableCommand(MoveDownAction, false);
    }
}

void TMainForm::CollapseActionExecute(QObject *)
{
    {
        TTreeUpdate update(TreeView);
        TreeView->collapseAll();
        if (RootInfo.Node)
            RootInfo.Node->setExpanded(true);
    }
    if (RootInfo.Node)
        TreeViewChange(this, RootInfo.Node);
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
    DeleteAction->setShortcut(QKeySequence(Qt::Key_Delete));
}

void TMainForm::TreeViewExit()
{
    DeleteAction->setShortcut(QKeySequence());
}
