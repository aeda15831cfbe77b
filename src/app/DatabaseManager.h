#pragma once

#include "platform/forms/Components.h"

#include <QDialog>
#include <memory>

class QFileDialog;
class QPushButton;
class QToolBar;
class QTreeWidget;

namespace Ui {
class TDatabaseManagerForm;
}

// Edits the list of database files: New, Add and Delete work on the rows,
// OK stores them and makes the selected row the active database, Cancel
// leaves the stored list and the main window's list as they were.
class TDatabaseManagerForm : public QDialog {
    Q_OBJECT
public:
    explicit TDatabaseManagerForm(QWidget *parent = nullptr);
    ~TDatabaseManagerForm() override;

    // The form's controls (laid out in DatabaseManager.ui), under their
    // component names; the file dialogs are made by the window itself.
    QToolBar *Toolbar;
    QTreeWidget *ListView;
    QPushButton *OKButton;
    QPushButton *CancelButton;
    QFileDialog *OpenDialog;
    QFileDialog *SaveDialog;

    void FormShow();
    void OKButtonClick();
    void CancelButtonClick();

    // The three toolbar commands.
    void NewDatabase();
    void AddDatabase();
    void DeleteDatabase();

    QStringList RowPaths() const;

    // Cancel, Escape and the close button: a file New made is removed
    // again, since the list that would name it is forgotten.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The stored name of the file chosen in dialog, or empty when cancelled.
    QString ChooseFile(QFileDialog *dialog) const;
    // Selects the row of name, adding it (with its size) when it is new.
    void ShowRow(const QString &name);
    void AddRow(const QString &name);

    std::unique_ptr<Ui::TDatabaseManagerForm> m_ui;
    TComponents Components;
    // Full paths of the files New made since the window was shown.
    QStringList CreatedFiles;
    TWindowRegistration Registration{this};
};

extern TDatabaseManagerForm *DatabaseManagerForm;
