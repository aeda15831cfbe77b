// Building the item tree of 100,000 items, flat and deep, against filling a
// plain QTreeWidget with the same captions and parents; and the time from
// selecting a contact to its card shown.
#include "Bench.h"
#include "ContactsFile.h"
#include "Program.h"
#include "app/Main.h"
#include "app/TreeView.h"
#include "platform/db/Statement.h"
#include "store/Datamodule.h"
#include "store/Schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

constexpr int ItemCount = 100000;

// One row of a generated tree: its caption and the row index of its parent
// (-1: top level), in the order the tree query returns them.
struct TreeRow {
    int ID;
    int OwnerID;
    int Mode;
    int Flags;
    QString Title;
};

void WriteTree(const QString &path, const std::vector<TreeRow> &rows)
{
    FillNewFile(path, [&rows](db::Connection &c) {
        db::Statement insert(c.Handle(), QStringLiteral("INSERT INTO Items(ID, OwnerID, Mode, Flags, State, Title, "
                                                        "LinkID) VALUES (?, ?, ?, ?, 0, ?, 0)"));
        for (const TreeRow &row : rows)
            insert.Execute({row.ID, row.OwnerID, row.Mode, row.Flags, row.Title});
    });
}

// 1,000 folders of 100 contacts each.
std::vector<TreeRow> FlatRows()
{
    std::vector<TreeRow> rows;
    int id = 0;
    for (int folder = 0; folder < 1000; ++folder) {
        const int folderId = ++id;
        rows.push_back({folderId, 0, ItemFolderFlag, folder, QStringLiteral("Folder %1").arg(folder)});
        for (int contact = 0; contact < 99; ++contact)
            rows.push_back({++id, folderId, ikContact, contact, QStringLiteral("Contact %1").arg(id)});
    }
    return rows;
}

// Chains 20 levels deep whose rows come child first: the attach needs as
// many passes as a chain is deep.
std::vector<TreeRow> DeepRows()
{
    std::vector<TreeRow> rows;
    constexpr int Depth = 20;
    constexpr int Chains = ItemCount / Depth;
    for (int chain = 0; chain < Chains; ++chain)
        for (int level = 1; level <= Depth; ++level) {
            const int id = chain * Depth + level;
            rows.push_back({id, level == 1 ? 0 : id - 1, level == Depth ? ikContact : ItemFolderFlag,
                            (Depth - level) * Chains + chain, QStringLiteral("Level %1 of %2").arg(level).arg(chain)});
        }
    return rows;
}

// The floor: the same captions and parents into a plain QTreeWidget, which
// like the item tree empties itself first.
double BaselineFillNs(QTreeWidget &tree, const std::vector<TreeRow> &rows)
{
    QHash<int, int> indexOfId;
    for (int i = 0; i < int(rows.size()); ++i)
        indexOfId.insert(rows[i].ID, i);
    std::vector<int> order(rows.size());
    // Parents first, whatever the stored order.
    std::vector<int> depth(rows.size(), -1);
    auto depthOf = [&](int i) {
        int d = 0;
        for (int j = i; rows[j].OwnerID != 0; j = indexOfId[rows[j].OwnerID])
            ++d;
        return d;
    };
    for (int i = 0; i < int(rows.size()); ++i) {
        order[i] = i;
        depth[i] = depthOf(i);
    }
    std::stable_sort(order.begin(), order.end(), [&depth](int a, int b) { return depth[a] < depth[b]; });

    QElapsedTimer timer;
    timer.start();
    tree.clear();
    std::vector<QTreeWidgetItem *> items(rows.size(), nullptr);
    auto *root = new QTreeWidgetItem(QStringList{QStringLiteral("root")});
    for (int i : order) {
        QTreeWidgetItem *parent = rows[i].OwnerID == 0 ? root : items[indexOfId[rows[i].OwnerID]];
        items[i] = new QTreeWidgetItem(parent, QStringList{rows[i].Title});
    }
    tree.addTopLevelItem(root);
    root->setExpanded(true);
    QCoreApplication::processEvents();
    return double(timer.nsecsElapsed());
}

double BuildRatio(const std::vector<TreeRow> &rows)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tree.mdb"));
    WriteTree(path, rows);
    Program program;
    program.Open(path);
    QTreeWidget plain;
    plain.show();
    const auto build = [&] {
        return TimedNs("tree build", [&] {
            program.Form->BuildTree();
            QCoreApplication::processEvents();
            return program.Form->TreeView->topLevelItemCount() > 0;
        });
    };
    return PairedRatio(build, [&] { return BaselineFillNs(plain, rows); }, {.Runs = 7});
}

double SelectContactMs()
{
    Program program;
    program.Open(ContactsFile100k());
    TMainForm &form = *program.Form;
    QTreeWidgetItem *root = form.Session.RootInfo.Node;
    QRandomGenerator random(7);
    std::vector<double> times;
    for (int run = 0; run < 200; ++run) {
        // Only contacts with a photo (one in ten): each card decodes one.
        QTreeWidgetItem *node = nullptr;
        while (!node || TTreeView::Data(node)->ID % 10 != 0)
            node = root->child(random.bounded(root->childCount()));
        QElapsedTimer timer;
        timer.start();
        form.TreeViewChange(form.TreeView, node);
        form.ShownPage()->repaint();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return MedianWithSpread(times);
}

const BenchFigure FlatFigure("tree-build-flat", "ratio", 2, [] { return BuildRatio(FlatRows()); });
const BenchFigure DeepFigure("tree-build-deep", "ratio", 2, [] { return BuildRatio(DeepRows()); });
const BenchFigure SelectFigure("select-contact-100k", "ms", 20, SelectContactMs);

}  // namespace
