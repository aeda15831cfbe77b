#pragma once

#include "platform/forms/Components.h"
#include "store/CsvImport.h"

#include <QDialog>
#include <QList>
#include <memory>

class QFileDialog;
class QFrame;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace Ui {
class TImportOutlookContactsForm;
}

// The contact import: the columns of a separated-values file are paired with
// contact fields, by hand or by equal names, and OK stores every record of
// the file as a contact through the main window.
class TImportOutlookContactsForm : public QDialog {
    Q_OBJECT
public:
    explicit TImportOutlookContactsForm(QWidget *parent = nullptr);
    ~TImportOutlookContactsForm() override;

    // The form's controls (laid out in ImportOutlookContacts.ui), under their
    // component names: three lists side by side, the pairing buttons between
    // the targets and the pairs, OK and Cancel under a line. A pair names a
    // column and a field, so its list gets the most room.
    QLabel *InLabel;
    QLabel *OutLabel;
    QLabel *PairLabel;
    QListWidget *InputListBox;   // the file's columns not yet paired
    QListWidget *OutputListBox;  // the targets not yet paired
    QListWidget *PairListBox;    // the pairs made
    QPushButton *AddButton;
    QPushButton *DeleteButton;
    QPushButton *AutoButton;
    QPushButton *OKButton;
    QPushButton *CancelButton;
    QFrame *Bevel1;
    QFileDialog *OpenDialog;

    // Reads the file chosen in OpenDialog and fills the three lists afresh.
    // The main window calls it before showing the window, so that a file
    // that cannot be read is reported without an empty window.
    void FormShow();
    void AddButtonClick();
    void DeleteButtonClick();
    void AutoButtonClick();
    void OKButtonClick();
    void CancelButtonClick();

    // The file as FormShow read it, and the pairs in the order of the Result list.
    const TCsvFile &File() const { return CsvFile; }
    QList<TCsvPair> Pairs() const;

private:
    void AddPair(const TCsvPair &pair);
    void AddColumnItem(int column);
    void AddTargetItem(int target);

    TCsvFile CsvFile;
    std::unique_ptr<Ui::TImportOutlookContactsForm> m_ui;
    TComponents Components;
    TWindowRegistration Registration{this};
};

extern TImportOutlookContactsForm *ImportOutlookContactsForm;
