#pragma once

#include "forms/Components.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

// The small modal prompt for an item's password. It decides nothing: the
// caller reads PasswordEdit afterwards, whichever way the prompt was closed.
class TPasswordForm : public QDialog {
    Q_OBJECT
public:
    explicit TPasswordForm(QWidget *parent = nullptr);
    ~TPasswordForm() override;

    QLineEdit *PasswordEdit;
    QPushButton *OKButton;
    QPushButton *CancelButton;

    void FormShow();

protected:
    void showEvent(QShowEvent *event) override;

private:
    TComponents Components;
};

extern TPasswordForm *PasswordForm;

// Shows PasswordForm modally and returns what was typed, however the prompt
// was closed (OK, Cancel, Esc or the close box). Empty means no attempt.
QString AskPassword();
