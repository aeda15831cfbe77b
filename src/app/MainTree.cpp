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
// Entry positions by ID in an open-addressing table of at least twice as
// many slots as entries: its size follows the number of entries whatever
// the IDs are, and a lookup costs one probe or a few. The first entry of an
// ID wins.
class TPositionOfId {
public:
    explicit TPositionOfId(const std::vector<TTreeNodeInfo *> &entries)
    {
        while ((size_t(1) << Bits) < entries.size() * 2)
            ++Bits;
        Slots.assign(size_t(1) << Bits, {0, Empty});
        for (int i = 0; i < int(entries.size()); ++i) {
            TSlot &slot = Find(entries[i]->ID);
            if (slot.Position == Empty)
                slot = {entries[i]->ID, i};
        }
    }
    int operator()(int32_t id) const { return const_cast<TPositionOfId *>(this)->Find(id).Position; }

private:
    static constexpr int Empty = -1;
    struct TSlot {
        int32_t ID;
        int Position;
    };
    TSlot &Find(int32_t id)
    {
        // Fibonacci hashing: the high bits of the product spread any
        // pattern of IDs, runs and multiples alike.
        const uint64_t mask = (uint64_t(1) << Bits) - 1;
        uint64_t at = (uint64_t(uint32_t(id)) * 0x9E3779B97F4A7C15ull) >> (64 - Bits);
        while (Slots[at].Position != Empty && Slots[at].ID != id)
            at = (at + 1) & mask;
        return Slots[at];
    }

    int Bits = 4;
    std::vector<TSlot> Slots;
};

// The items in a stable order by key (0 to keys - 1; a negative key leaves
// an item out), counted out in two passes rather than sorted. first
// receives where each key's items start, and the end after the last key.
template <typename KeyOf>
std::vector<int> CountingOrder(int keys, const std::vector<int> &items, const KeyOf &keyOf, std::vector<int> &first)
{
    first.assign(size_t(keys) + 1, 0);
    for (int item : items)
        if (const int key = keyOf(item); key >= 0)
            ++first[size_t(key) + 1];
    std::partial_sum(first.begin(), first.end(), first.begin());
    std::vector<int> order(size_t(first.back()));
    std::vector<int> next(first.begin(), first.end() - 1);
    for (int item : items)
        if (const int key = keyOf(item); key >= 0)
            order[size_t(next[size_t(key)]++)] = item;
    return order;
}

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
    return IsUnlocked(info.ID, info.Mode);
}

// Unlocks are kept under the pane the item shows in, so a folder unlocked
// while it was selected stays unlocked whatever pane shows later.
bool TMainForm::IsUnlocked(int32_t id, int32_t mode)
{
    const int32_t kind = PaneKindOfMode(mode);
    for (uint32_t i = 0; i < ActivePasswords.Count(); ++i) {
        const TActivePassword &entry = ActivePasswords.Get(i);
        if (entry.Kind == kind && entry.ItemID == id)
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

    TreeView->ExpandWhere([this](QTreeWidgetItem *node) {
        const TTreeNodeInfo &info = *TTreeView::Data(node);
        return info.Node == node && &info != &RootInfo && &info != &RecycleBinInfo &&
               (info.State & ItemStateExpanded) && (!info.HasPassword || IsUnlocked(info));
    });
    QTreeWidgetItem *chosen = root;
    for (uint32_t i = 0; i < NodeInfos.Count(); ++i) {
        const TTreeNodeInfo &info = NodeInfos.Get(i);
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
    for (int i = 0; i < count; ++i)
        entries[i] = &NodeInfos.Get(i);
    const TPositionOfId firstWithId(entries);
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
    // attach order: by pass, in list order within a pass. Both are counted
    // out rather than sorted, as passes are few and parents many.
    int passes = 0;
    for (int i = 0; i < count; ++i)
        passes = std::max(passes, pass[i]);
    std::vector<int> listed(count), byPass;
    std::iota(listed.begin(), listed.end(), 0);
    const std::vector<int> order = CountingOrder(
        passes + 1, listed, [&pass](int i) { return pass[i]; }, byPass);
    const auto parentOf = [&](int i) {
        const int32_t owner = entries[i]->OwnerID;
        return owner == 0 ? count : owner == -1 ? count + 1 : parentIndex[i];
    };
    std::vector<int> firstChild;
    std::vector<int> children = CountingOrder(count + 2, order, parentOf, firstChild);
    const auto shownBefore = [&](int a, int b) {
        if (Autosort)
            return TreeView->TextLess(entries[a]->Title, entries[b]->Title);
        return uint32_t(entries[a]->Flags) < uint32_t(entries[b]->Flags);
    };
    std::vector<std::pair<int, QTreeWidgetItem *>> pending{{count, root}, {count + 1, bin}};
    while (!pending.empty()) {
        auto [parent, parentNode] = pending.back();
        pending.pop_back();
        const auto first = children.begin() + firstChild[parent], last = children.begin() + firstChild[parent + 1];
        if (std::is_sorted_until(first, last, shownBefore) != last)  // often sorted already; if not, seen early
            std::stable_sort(first, last, shownBefore);
        QList<QTreeWidgetItem *> nodes;
        nodes.reserve(int(last - first));
        for (auto child = first; child != last; ++child) {
            TTreeNodeInfo &info = *entries[*child];
            info.Node = TTreeView::NewNode(info.Title, &info,
                                           IsFolder(info) ? KindImages[5] : KindImages[KindOfMode(info.Mode)]);
            nodes.append(info.Node);
            if (firstChild[*child + 1] > firstChild[*child])
                pending.emplace_back(*child, info.Node);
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
    TreeView->ForEachNode([&](QTreeWidgetItem *node, int index, bool expanded) {
        const TTreeNodeInfo *info = TTreeView::Data(node);
        if (!info || info->Node != node || info == &RootInfo || info == &RecycleBinInfo)
            return;
        const int live = (node->isSelected() ? ItemStateSelected : 0) | (expanded ? ItemStateExpanded : 0);
        if (live != info->SavedState || (!Autosort && info->Flags != index))
            changed.push_back(TItemTreeState{info->ID, live, index});
    });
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
