#pragma once

#include <QString>
#include <cstdint>
#include <functional>

namespace db {
class Table;
}
class QTreeWidgetItem;
class QWidget;
class TImageList;

// What the editors and tools ask of the main window: its tree's selection,
// the item its pane shows, the pictures it draws items and commands with,
// and the settings it writes as the program ends. The main window answers;
// a test of an editor answers with a fake.
class TMainWindowRequests {
public:
    // The pictures of the tree and the commands; null before they are loaded.
    virtual const TImageList *Images() const = 0;
    // The picture of an item kind in Images(), 5 standing for a folder.
    virtual int32_t KindImage(int kind) const = 0;

    // The tree's selected node; null when none is.
    virtual QTreeWidgetItem *SelectedNode() const = 0;
    // The kind of item the pane shows, its page and the table the page
    // edits; null while no page is shown.
    virtual int32_t ShownKind() const = 0;
    virtual QWidget *ShownPage() const = 0;
    virtual db::Table *ShownTable() const = 0;

    // Selects node in the tree, shows its item in the pane and brings the
    // window to the front.
    virtual void ShowNode(QTreeWidgetItem *node) = 0;
    virtual void FocusTree() = 0;
    // Shows the selected item again as it is stored, after a change made
    // outside the pane.
    virtual void RefreshShownItem() = 0;
    // The window's caption while the item titled title is shown.
    virtual void ShowItemTitle(const QString &title) = 0;
    // Asks for the item's password and for those of the locked folders above
    // it not yet given in this run: true when every one was given.
    virtual bool UnlockItem(int32_t itemId) = 0;
    // Runs write as part of the settings written as the program ends; a
    // failure is kept for the next start to tell.
    virtual void WriteSettingsAtExit(const std::function<void()> &write) = 0;

    // The main window itself, whose frame the window manager draws as it
    // draws the others'.
    virtual QWidget *Widget() = 0;

protected:
    ~TMainWindowRequests() = default;
};
