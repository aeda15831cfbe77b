#pragma once

#include "platform/forms/Components.h"

#include <QDialog>
#include <cstdint>
#include <memory>

class QAction;
class QFileDialog;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolBar;
class QTreeWidgetItem;
class TMainWindowRequests;
struct TSession;

namespace Ui {
class TPropertiesForm;
}

// The properties of the item selected in the tree: title, comment, creation
// date, password and one attached file. OK writes the title, the comment and
// a changed password; the close box leaves everything as it was. Passwords
// are stored only as hashes: an existing one shows as a placeholder, which
// left alone keeps it.
class TPropertiesForm : public QDialog {
    Q_OBJECT
public:
    TPropertiesForm(TSession &session, TMainWindowRequests &mainWindow, QWidget *parent = nullptr);
    ~TPropertiesForm() override;

    // The form's controls (laid out in Properties.ui), under their component names.
    QTabWidget *PageControl;
    QWidget *GeneralTabSheet, *SecurityTabSheet, *AttachmentTabSheet;
    QLabel *IconImage;
    QLineEdit *TitleEdit;
    QPlainTextEdit *CommentDBMemo;
    QLabel *CreationDateLabel;
    QLabel *PasswordLabel, *ConfirmLabel;
    QLineEdit *PasswordEdit, *ConfirmEdit;
    QLabel *FileLabel;
    QLineEdit *FileDBEdit;
    QToolBar *TBXToolbar;
    QAction *AddAttachmentAction, *DeleteAttachmentAction, *SaveAttachmentAction;
    QPushButton *OKButton;
    QFileDialog *OpenDialog, *SaveDialog;

    bool PasswordChanged = false;

    // Shows the dialog modally for the item behind node.
    void ShowFor(QTreeWidgetItem *node);

    void FormShow();
    void OKButtonClick();
    void PasswordEditChange();
    void ConfirmEditChange();
    void AddAttachmentActionExecute();
    void DeleteAttachmentActionExecute();
    void SaveAttachmentActionExecute();

private:
    void FillPasswordBoxes(bool hasPassword);
    QString ChooseFile(QFileDialog *dialog) const;

    TSession &Session;
    TMainWindowRequests &MainWindow;
    QTreeWidgetItem *Node = nullptr;
    int32_t ItemID = 0;
    std::unique_ptr<Ui::TPropertiesForm> m_ui;
    TComponents Components;
    TWindowRegistration Registration{this};
};

extern TPropertiesForm *PropertiesForm;
