#pragma once

#include "platform/forms/Components.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QColorDialog;
class QComboBox;
class QFontDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace Ui {
class TOptionsForm;
}

// The program's options. OK applies and stores only what changed, after the
// birthday days have been checked; the tree font and colour apply at once.
class TOptionsForm : public QDialog {
    Q_OBJECT
public:
    explicit TOptionsForm(QWidget *parent = nullptr);
    ~TOptionsForm() override;

    // The form's controls (laid out in Options.ui), under their component names.
    QTabWidget *PageControl;
    QWidget *GeneralTabSheet, *LayoutTabSheet;
    QCheckBox *StartupWithWindowsCheckBox, *RunMinimizedCheckBox, *MinimizeToTrayCheckBox, *XMinimizeCheckBox,
        *ShowTipsOnStartupCheckBox;
    QLabel *RemindBirthdayLabel;
    QLineEdit *RemindBirthdayEdit;
    QPushButton *TreeFontButton, *TreeBackgroundButton;
    QLabel *ThemeLabel;
    QComboBox *ThemeComboBox;
    QPushButton *OKButton, *CancelButton;
    QFontDialog *FontDialog;
    QColorDialog *ColorDialog;

    void FormCreate();
    void FormShow();
    void OKButtonClick();
    void CancelButtonClick();
    void TreeFontButtonClick();
    void TreeBackgroundButtonClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Writes or removes the autostart entry; false (and the error shown)
    // when that failed, so the option stays as it was.
    bool SetStartupWithWindows(bool on);

    std::unique_ptr<Ui::TOptionsForm> m_ui;
    TComponents Components;
    TWindowRegistration Registration{this};
};

extern TOptionsForm *OptionsForm;
