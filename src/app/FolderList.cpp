/*
 * Backs the view with a flat list model that owns the rows: Fill swaps the whole vector inside a
 * model reset, and every lookup (data, Caption, CurrentID) goes through At, which checks the row
 * against the vector first.
 */
#include "app/FolderList.h"

#include <QAbstractListModel>

class TFolderList::Model : public QAbstractListModel {
public:
    Model(QObject *parent, TIconOf iconOf) : QAbstractListModel(parent), IconOf(std::move(iconOf)) {}

    void Fill(std::vector<TRow> rows)
    {
        // The reset makes the view drop every index it held, so no selection or current row is
        // left pointing into the old vector.
        beginResetModel();
        Rows = std::move(rows);
        endResetModel();
    }
    // Null for any row outside the vector, including the -1 that an invalid index gives.
    const TRow *At(int row) const { return row >= 0 && size_t(row) < Rows.size() ? &Rows[size_t(row)] : nullptr; }

    // A valid parent has no children, which keeps the model a flat list.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(Rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        const TRow *row = At(index.row());
        if (!row)
            return {};
        switch (role) {
        case Qt::DisplayRole:
            return row->Caption;
        case Qt::DecorationRole:
            return IconOf ? IconOf(row->Image) : QIcon();
        default:
            return {};
        }
    }

private:
    TIconOf IconOf;
    std::vector<TRow> Rows;
};

TFolderList::TFolderList(QWidget *parent, TIconOf iconOf) : QTreeView(parent), Rows(new Model(this, std::move(iconOf)))
{
    setModel(Rows);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setUniformRowHeights(true);  // no row is measured before it is shown
    setSelectionBehavior(SelectRows);
    constexpr int CaptionColumnWidth = 300;
    setColumnWidth(0, CaptionColumnWidth);
}

void TFolderList::Fill(std::vector<TRow> rows)
{
    Rows->Fill(std::move(rows));
}

int TFolderList::RowCount() const
{
    return Rows->rowCount();
}

QString TFolderList::Caption(int row) const
{
    const TRow *found = Rows->At(row);
    return found ? found->Caption : QString();
}

std::optional<int32_t> TFolderList::CurrentID() const
{
    // With no current row the index is invalid, its row is -1, and At gives null.
    const TRow *row = Rows->At(currentIndex().row());
    return row ? std::optional<int32_t>(row->ID) : std::nullopt;
}
