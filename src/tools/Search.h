#pragma once

#include "platform/forms/Components.h"
#include "store/Search.h"

#include <QDialog>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TMainWindowRequests;
struct TSession;

namespace Ui {
class TSearchForm;
}

class TSearchForm;
extern TSearchForm *SearchForm;

// The search window: finds a text in the open database and opens the places
// it was found. Modeless; the results stay until the text changes, a new
// search runs or a database is opened or closed.
class TSearchForm : public QDialog {
    Q_OBJECT
public:
    TSearchForm(TSession &session, TMainWindowRequests &mainWindow, QWidget *parent = nullptr);
    ~TSearchForm() override;

    // The form's controls (laid out in Search.ui), under their component names.
    QLabel *TextToFindLabel;
    QLineEdit *TextToFindEdit;
    QPushButton *FindButton;
    QPushButton *CloseButton;
    QProgressBar *ProgressBar;
    QTreeWidget *ListView;

    void FindButtonClick();
    void TextToFindEditChange();
    void ListViewDblClick();
    void CloseButtonClick();
    void FormResize();

    // Empties the result list and sets the progress bar back; a search that
    // runs stops.
    void ClearResults();
    // Ends a search that runs after the row it is on.
    void StopSearch();
    // A search runs: the window answers its keys meanwhile.
    bool Searching = false;

    QString SearchText;
    // One entry per row of the result list, in the same order.
    std::vector<TSearchHit> Results;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void AddResult(const TSearchHit &hit);
    void FlushResults();
    bool PasswordAccepted(const TSearchHit &entry);
    QTreeWidgetItem *NodeOfResult(const TSearchHit &entry) const;
    void ShowResult(const TSearchHit &entry, QTreeWidgetItem *node);
    void SelectMatch(const TSearchHit &entry);
    void PutItemsOnSelectedRow();

    TSession &Session;
    TMainWindowRequests &MainWindow;
    // Rows found but not yet in the list: they go in at each repaint.
    QList<QTreeWidgetItem *> PendingRows;
    bool StopRequested = false;
    std::unique_ptr<Ui::TSearchForm> m_ui;
    TComponents Components;
    TWindowRegistration Registration{this, SearchForm};
};

// The text a reader sees in a stored note.
QString NotePlainText(const QByteArray &stored);
