#pragma once

// The main window as the editors and tools ask it, without the window: the
// selection is the current item of a tree of its own, the pictures are the
// program's as installed, and every request is kept for the test to read.
#include "app/MainWindowRequests.h"
#include "platform/theme/ImageList.h"
#include "store/ItemKinds.h"

#include <QString>
#include <QTreeWidget>
#include <cstdint>
#include <functional>
#include <vector>

class FakeMainWindow : public TMainWindowRequests {
public:
    const TImageList *Images() const override { return &Pictures; }
    int32_t KindImage(int kind) const override { return KindImages[kind]; }
    QTreeWidgetItem *SelectedNode() const override { return Tree.currentItem(); }
    int32_t ShownKind() const override { return Kind; }
    QWidget *ShownPage() const override { return Page; }
    db::Table *ShownTable() const override { return Table; }
    void ShowNode(QTreeWidgetItem *node) override
    {
        Tree.setCurrentItem(node);
        ShownNodes.push_back(node);
        if (OnShowNode)
            OnShowNode(node);
    }
    void FocusTree() override { ++TreeFocused; }
    void RefreshShownItem() override { ++Refreshes; }
    void ShowItemTitle(const QString &title) override { Caption = title; }
    bool UnlockItem(int32_t itemId) override
    {
        UnlockAsked.push_back(itemId);
        return Unlock ? Unlock(itemId) : true;
    }
    void WriteSettingsAtExit(const std::function<void()> &write) override
    {
        ++ExitWrites;
        write();
    }
    QWidget *Widget() override { return nullptr; }

    TImageList Pictures{QStringLiteral(TANDREL_DATA_DIR "/icons/"), 16};
    // As the main window has them: none for the root, then each kind, then folders.
    int32_t KindImages[6] = {0, Img::Note, Img::Contact, Img::CalendarEntry, Img::Bookmark, Img::Folder};
    QTreeWidget Tree;
    int32_t Kind = ikFolder;
    QWidget *Page = nullptr;
    db::Table *Table = nullptr;

    // The answer to an unlock; every item unlocks while it is unset.
    std::function<bool(int32_t itemId)> Unlock;
    // What showing a node does beyond selecting it (the pane's part).
    std::function<void(QTreeWidgetItem *node)> OnShowNode;

    std::vector<QTreeWidgetItem *> ShownNodes;
    std::vector<int32_t> UnlockAsked;
    QString Caption;
    int TreeFocused = 0;
    int Refreshes = 0;
    int ExitWrites = 0;
};
