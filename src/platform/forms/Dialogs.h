#pragma once

#include <QString>
#include <functional>
#include <initializer_list>

class QDialog;
class QHBoxLayout;
class QFileDialog;
class QWidget;

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Buttons as flags; the result of a message box is one of them.
enum TMsgDlgBtn : int {
    mbNone = 0,
    mbYes = 1,
    mbNo = 2,
    mbOK = 4,
    mbCancel = 8,
};

// What a message box showed, for the test script.
struct TMessageRecord {
    QString Text;
    QString Caption;
    TMsgDlgType Type;
    int Buttons;
};

// The one message box of the program. Returns the button pressed.
int MessageDlg(const QString &text, const QString &caption, TMsgDlgType type, int buttons, QWidget *parent = nullptr);

// The one way to show a window modally. Returns the dialog's result code.
int ShowModal(QDialog *dialog);

// Runs a file dialog through ShowModal: the file chosen, or empty when the
// dialog was cancelled.
QString ChosenFile(QFileDialog *dialog);

// Tests replace both with a script: it answers each message box and modal
// window in place of the user, and no test ever blocks on a dialog.
using MessageScript = std::function<int(const TMessageRecord &)>;
using ModalScript = std::function<int(QDialog *)>;
void SetMessageScript(MessageScript script);  // empty restores the real box
void SetModalScript(ModalScript script);

// The buttons at the right end of a row, as dialogs put them.
QHBoxLayout *ButtonRow(std::initializer_list<QWidget *> buttons);
