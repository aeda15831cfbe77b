/*
 * Routes every message box and modal dialog through one place, so that a test script set with
 * SetMessageScript or SetModalScript can answer in place of the user. MessageDlg maps the flag set
 * to Qt's standard buttons and maps the pressed button back to its flag. ShowModal wraps a
 * dialog's run in the folder memory of file dialogs, StartInLastFolder before it and
 * RememberFolder after it.
 */
#include "platform/forms/Dialogs.h"

#include "platform/forms/CaptionWidth.h"
#include "platform/forms/FileDialogFolder.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPointer>

namespace {
MessageScript &messageScript()
{
    // An empty function, the state before any script is set, means the real box is shown.
    static MessageScript script;
    return script;
}

ModalScript &modalScript()
{
    static ModalScript script;
    return script;
}

QMessageBox::Icon iconOf(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::mtWarning:
        return QMessageBox::Warning;
    case TMsgDlgType::mtError:
        return QMessageBox::Critical;
    case TMsgDlgType::mtInformation:
        return QMessageBox::Information;
    case TMsgDlgType::mtConfirmation:
        return QMessageBox::Question;
    case TMsgDlgType::mtCustom:
        break;
    }
    return QMessageBox::NoIcon;
}

struct ButtonMap {
    int Flag;
    QMessageBox::StandardButton Button;
};
// Buttons are added in this order, and the first entry whose Qt button was pressed gives the
// result.
constexpr ButtonMap Buttons[] = {
    {mbYes, QMessageBox::Yes}, {mbNo, QMessageBox::No}, {mbOK, QMessageBox::Ok}, {mbCancel, QMessageBox::Cancel}};
}  // namespace

int MessageDlg(const QString &text, const QString &caption, TMsgDlgType type, int buttons, QWidget *parent)
{
    if (messageScript())
        return messageScript()(TMessageRecord{text, caption, type, buttons});
    // Over the modal window that is up, if any: a box under a modal window
    // (one that stays on top, say) is out of sight yet takes every key.
    if (QWidget *modal = QApplication::activeModalWidget())
        parent = modal;
    QMessageBox box(iconOf(type), caption, text, QMessageBox::NoButton, parent);
    FitCaption(box);
    for (const ButtonMap &map : Buttons)
        if (buttons & map.Flag)
            box.addButton(map.Button);
    box.exec();
    // A box closed without a button gives a null clicked button, so no entry matches; for example,
    // buttons mbYes|mbNo closed that way return mbNone.
    const auto pressed = box.standardButton(box.clickedButton());
    for (const ButtonMap &map : Buttons)
        if (map.Button == pressed)
            return map.Flag;
    return buttons & mbCancel ? mbCancel : mbNone;
}

int ShowModal(QDialog *dialog)
{
    StartInLastFolder(dialog);
    // The dialog may be deleted while it runs, say when it deletes itself on close; its folder is
    // read only if it still exists.
    const QPointer<QDialog> alive(dialog);
    const int result = modalScript() ? modalScript()(dialog) : dialog->exec();
    if (alive)
        RememberFolder(dialog, result);
    return result;
}

QString ChosenFile(QFileDialog *dialog)
{
    // An accepted dialog with no file selected also yields an empty string.
    if (ShowModal(dialog) != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return QString();
    return dialog->selectedFiles().constFirst();
}

void SetMessageScript(MessageScript script)
{
    messageScript() = std::move(script);
}

void SetModalScript(ModalScript script)
{
    modalScript() = std::move(script);
}

QHBoxLayout *ButtonRow(std::initializer_list<QWidget *> buttons)
{
    auto *row = new QHBoxLayout;
    // The stretch goes in first so that the buttons sit at the row's right end.
    row->addStretch();
    for (QWidget *button : buttons)
        row->addWidget(button);
    return row;
}
