#pragma once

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

protected:
    void showEvent(QShowEvent *event) override;

private:
    TComponents Components;
    TWindowRegistration Registration{this, PasswordForm};
};

// Shows PasswordForm modally and returns what was typed when the user
// confirmed it (OK or Enter); Cancel, Esc and the close box give an empty
// text. Empty means no attempt.
QString AskPassword();
