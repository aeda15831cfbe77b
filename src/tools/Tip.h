#pragma once

#include "platform/forms/Components.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QTextBrowser;
struct TSession;

// The tip of the day: one tip of the program folder's "Tips.txt" at each
// showing and each Next Tip, in file order, wrapping round; the counter
// lives in the settings file of the session.
class TTipForm : public QDialog {
    Q_OBJECT
public:
    explicit TTipForm(TSession &session, QWidget *parent = nullptr);

    QWidget *WhitePanel;
    QTextBrowser *WebBrowser;
    QLabel *LumbraImage;
    QCheckBox *ShowTipsOnStartupCheckBox;
    QPushButton *NextTipButton;
    QPushButton *OKButton;

    void FormCreate();
    void FormShow();
    void FormClose();
    void NextTipButtonClick();
    void OKButtonClick();
    void ShowNextTip();
    // Whether the tips file holds a tip to show.
    bool HasTips() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    TSession &Session;
    TComponents Components;
    TWindowRegistration Registration{this};
};

// The tip to show for the stored counter: a counter that is negative or past
// the last tip starts again at the first.
int TipToShow(int storedNumber, int tipsCount);

extern TTipForm *TipForm;
