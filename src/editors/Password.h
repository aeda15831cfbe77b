#pragma once

#include "platform/core/PasswordHash.h"
#include "platform/forms/Components.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

class TPasswordForm;
extern TPasswordForm *PasswordForm;

// The small modal prompt for an item's password. It decides nothing: its
// caller compares what was typed (see AskPassword).
class TPasswordForm : public QDialog {
    Q_OBJECT
public:
    explicit TPasswordForm(QWidget *parent = nullptr);

    QLineEdit *PasswordEdit;
    QPushButton *OKButton;
    QPushButton *CancelButton;

    void FormShow();
    // Takes the text out of the box, leaving neither it nor its undo history.
    TTypedPassword TakeText();

protected:
    void showEvent(QShowEvent *event) override;

private:
    TComponents Components;
    TWindowRegistration Registration{this, PasswordForm};
};

// Shows PasswordForm modally and returns what was typed when the user
// confirmed it (OK or Enter); Cancel, Esc and the close box give an empty
// text. Empty means no attempt. The box is emptied, its undo history with it,
// and the text returned is overwritten when it goes.
TTypedPassword AskPassword();
