#pragma once

#include "platform/forms/Components.h"

#include <QDialog>
#include <memory>

class QDateEdit;
class QFrame;
class QLabel;
class QPushButton;
class TDBEdit;
class TDBRichEdit;

namespace Ui {
class TBirthdayForm;
}

class TBirthdayForm;
extern TBirthdayForm *BirthdayForm;

// The birthday window: the current contact's photo, name, note and birthday,
// shown modally by the birthday check when a database opens. The name and
// note are bound to the contact's row while the window is up.
class TBirthdayForm : public QDialog {
    Q_OBJECT
public:
    explicit TBirthdayForm(QWidget *parent = nullptr);
    ~TBirthdayForm() override;

    // The form's controls (laid out in Birthday.ui), under their component names.
    QFrame *PhotoPanel;
    QLabel *PhotoImage;
    QWidget *GeneralPanel;
    QLabel *FirstNameLabel;
    QLabel *LastNameLabel;
    TDBEdit *FirstNameDBEdit;
    TDBEdit *LastNameDBEdit;
    TDBRichEdit *GeneralDBRichViewEdit;
    QDateEdit *BirthdayDateTimePicker;
    QPushButton *OKButton;

    // Shows the window modally for the current Contacts row. A locked
    // contact (a password on its item or a folder above) shows its item's
    // title alone, as the tree does: nothing of its row.
    void ShowFor(bool locked, const QString &title = QString());

    void FormShow(QObject *sender);
    void OKButtonClick(QObject *sender);

    void done(int result) override;

private:
    void Bind(bool bound);

    std::unique_ptr<Ui::TBirthdayForm> m_ui;
    bool Locked = false;
    QString LockedTitle;
    TComponents Components;
    TWindowRegistration Registration{this, BirthdayForm};
};
