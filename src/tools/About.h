#pragma once

#include "platform/forms/Components.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QWidget;

// The About box: the product name on a white panel, the version and the
// copyright, filled each time it is shown so that they follow the language.
class TYetAnotherAboutForm : public QDialog {
    Q_OBJECT
public:
    explicit TYetAnotherAboutForm(QWidget *parent = nullptr);

    QWidget *WhitePanel;
    QLabel *TitleLabel;
    QLabel *TitleLabel2;
    QLabel *VersionLabel;
    QLabel *CopyrightLabel;
    QWidget *Bevel4;
    QPushButton *OKButton;

    void FormShow();
    void OKButtonClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    TComponents Components;
    TWindowRegistration Registration{this};
};

// An older About window: created and translated with the others, shown by
// no command.
class TAboutForm : public QDialog {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget *parent = nullptr);

private:
    TComponents Components;
    TWindowRegistration Registration{this};
};

extern TYetAnotherAboutForm *YetAnotherAboutForm;
extern TAboutForm *AboutForm;
