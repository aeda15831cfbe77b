#pragma once

#include <QIcon>
#include <QString>
#include <QTreeView>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// The list of a folder's contents beside the tree. Each row keeps the entry
// ID, caption and image it was filled with, never a node: a node may be gone
// by the time its row is double-clicked. The view asks only for the rows it
// shows, so a folder of 100,000 items costs one small record per row and no
// item objects.
class TFolderList : public QTreeView {
    Q_OBJECT
public:
    struct TRow {
        int32_t ID = 0;
        QString Caption;
        int Image = -1;
    };
    using TIconOf = std::function<QIcon(int image)>;

    TFolderList(QWidget *parent, TIconOf iconOf);

    void Fill(std::vector<TRow> rows);
    void Clear() { Fill({}); }
    int RowCount() const;
    QString Caption(int row) const;
    std::optional<int32_t> CurrentID() const;  // none when no row is current

private:
    class Model;
    Model *Rows;
};
