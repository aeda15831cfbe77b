// The item tree: building it from the Items rows, writing its state back,
// its order, and the commands that fold it.
#include "Main.h"

#include "Datamodule.h"
#include "TreeView.h"
#include "theme/ImageList.h"

#include <QFileInfo>
#include <algorithm>
#include <unordered_map>
#include <vector>

namespace {
// Contacts and every folder row, so that a folder made while a card was
// shown (Mode 0x8002) stays visible with what is filed in it.
const QString TreeQuery = QStringLiteral(
    "SELECT ID, OwnerID, LinkID, State, Flags, Mode, Title, FileName, Password FROM Items "
    "WHERE Mode=2 OR (Mode & 61440)=32768 ORDER BY Flags");

constexpr int StateExpanded = 1;
constexpr int StateSelected = 2;

bool isFolder(const TTreeNodeInfo &info)
{
    return (info.Mode & 0xF000) == ItemFolderFlag;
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
    info.State = info.SavedState = StateExpanded;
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
    BuildingTree = true;
    struct Clear {
        bool &Flag;
        ~Clear() { Flag = false; }
    } clear{BuildingTree};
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
    LoadTreeRows();
    AttachTreeRows(root, bin);
    TreeView->addTopLevelItems({root, bin});
    if (NodeInfos.Count() == 0)
        return nullptr;

    QTreeWidgetItem *chosen = root;
    for (uint32_t i = 0; i < NodeInfos.Count(); ++i) {
        TTreeNodeInfo &info = NodeInfos.Get(i);
        if (!info.Node)
            continue;
        const int image = isFolder(info) ? KindImages[5] : KindImages[info.Mode & 0xF];
        TTreeView::SetImageIndex(info.Node, image);
        TTreeView::SetSelectedIndex(info.Node, image);
        if ((info.State & StateExpanded) && (!info.HasPassword || IsUnlocked(info)))
            info.Node->setExpanded(true);
        if (info.State & StateSelected)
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

void TMainForm::LoadTreeRows()
{
    db::Query &query = DM->ItemsQuery;
    query.Close();
    query.SetSQL(TreeQuery);
    query.Open();
    auto column = [&query](int index) { return query.Fields(index); };
    for (query.First(); !query.Eof(); query.Next()) {
        TTreeNodeInfo &info = NodeInfos.Get(NodeInfos.Count());
        info.ID = column(0)->AsInteger();
        info.OwnerID = column(1)->AsInteger();
        info.LinkID = column(2)->AsInteger();
        info.State = info.SavedState = column(3)->AsInteger();
        info.Flags = column(4)->AsInteger();
        info.Mode = column(5)->AsInteger();
        info.Title = column(6)->AsString();
        info.FileName = column(7)->AsString();
        info.HasPassword = !column(8)->AsString().isEmpty();
        info.Node = nullptr;
    }
    query.Close();
}

// Hangs every entry under its parent. The order among siblings is that of
// attaching in passes over the list: an entry whose parent comes later in
// the list joins one pass after its parent. Working the pass number out per
// entry gives that order in one sort, whatever the depth.
void TMainForm::AttachTreeRows(QTreeWidgetItem *root, QTreeWidgetItem *bin)
{
    const int count = static_cast<int>(NodeInfos.Count());
    std::vector<TTreeNodeInfo *> entries(count);
    std::unordered_map<int32_t, int> firstWithId;
    firstWithId.reserve(count);
    for (int i = 0; i < count; ++i) {
        entries[i] = &NodeInfos.Get(i);
        firstWithId.try_emplace(entries[i]->ID, i);
    }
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
            const auto found = firstWithId.find(owner);
            if (found == firstWithId.end()) {
                pass[i] = Never;
                break;
            }
            pass[i] = Visiting;
            parentIndex[i] = found->second;
            path.push_back(i);
            i = found->second;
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
    std::vector<int> order;
    order.reserve(count);
    for (int i = 0; i < count; ++i)
        if (pass[i] != Never)
            order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [&pass](int a, int b) { return pass[a] < pass[b]; });
    for (int i : order) {
        TTreeNodeInfo &info = *entries[i];
        QTreeWidgetItem *parent = info.OwnerID == 0    ? root
                                  : info.OwnerID == -1 ? bin
                                                       : entries[parentIndex[i]]->Node;
        QTreeWidgetItem *node = TTreeView::NewNode(info.Title, &info);
        parent->addChild(node);
        info.Node = node;
    }
}

void TMainForm::ApplyTreeOrder()
{
    if (Autosort) {
        TreeView->SetSortType(TSortType::None);
        TreeView->SetSortType(TSortType::Text);
        EnableCommand(MoveUpAction, false);
        EnableCommand(MoveDownAction, false);
    } else {
        TreeView->CustomSort(&TTreeView::CompareByFlags);
    }
}

int TMainForm::CompareNodesByFlags(QTreeWidgetItem *first, QTreeWidgetItem *second, int)
{
    return TTreeView::CompareByFlags(first, second);
}

void TMainForm::SaveTreeState()
{
    if (CurrentTable && CurrentTable->State() == db::DataSetState::Edit)
        CurrentTable->Post();
    db::Table &items = DM->ItemsTable;
    DM->Connection.BeginTrans();
    try {
        for (uint32_t i = 0; i < NodeInfos.Count(); ++i) {
            const TTreeNodeInfo &info = NodeInfos.Get(i);
            if (!info.Node)
                continue;
            const int live = (info.Node->isSelected() ? StateSelected : 0) | (info.Node->isExpanded() ? StateExpanded : 0);
            const int index = TTreeView::SiblingIndex(info.Node);
            if (live == info.SavedState && (Autosort || info.Flags == index))
                continue;
            if (!items.Locate(QStringLiteral("ID"), info.ID, LocateOptions))
                continue;
            items.Edit();
            items.FieldByName(QStringLiteral("State"))->SetAsInteger(live);
            items.FieldByName(QStringLiteral("Flags"))->SetAsInteger(index);
            items.Post();
        }
        DM->Connection.CommitTrans();
    } catch (...) {
        DM->Connection.RollbackTrans();
        throw;
    }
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
